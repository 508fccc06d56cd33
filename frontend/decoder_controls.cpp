/*
 * Creates the bars that hold decoder settings and stacks them in two columns, one per panel. A
 * single running y coordinate passes through all the creation calls, so the order of the
 * statements is the order on screen. The bars start at zero and no handler is connected here;
 * LoopCoefficientBars names those that belong together for whoever connects them.
 */
#include "frontend/decoder_controls.h"

#include "frontend/control_factory.h"

namespace ondrel::frontend {

namespace {

// The bars are stacked on their panel in the order they are made.
widgets::TrackBar* Bar(QWidget* parent, const char* name, int max, int& y)
{
    // The panel becomes the Qt parent and deletes the bar with itself, so the pointers kept in the
    // class do not own anything.
    auto* bar = Named(new widgets::TrackBar(parent), name, 0, y, 120, 20);
    // y is the caller's variable: 20 pixels of bar and a gap of 2, ready for the next call.
    y += 22;
    bar->SetRange(0, max);
    bar->SetPosition(0);
    return bar;
}

} // namespace

DecoderControls::DecoderControls(QWidget* dvbS2Panel, QWidget* debugPanel)
{
    // The 29 bars of this panel run from y = 84 to 84 + 28 x 22 = 700. Inserting one shifts all
    // that follow.
    int y = 84;
    DelinThreshUnlockbar = Bar(dvbS2Panel, "DelinThreshUnlockbar", 15, y);
    DelinThreshLockbar = Bar(dvbS2Panel, "DelinThreshLockbar", 15, y);
    RTCS2alphabar = Bar(dvbS2Panel, "RTCS2alphabar", 15, y);
    RTCS2betabar = Bar(dvbS2Panel, "RTCS2betabar", 15, y);
    ACLC2S2Qmbar = Bar(dvbS2Panel, "ACLC2S2Qmbar", 3, y);
    ACLC2S2Qebar = Bar(dvbS2Panel, "ACLC2S2Qebar", 14, y);
    BCLC2S2Qmbar = Bar(dvbS2Panel, "BCLC2S2Qmbar", 3, y);
    BCLC2S2Qebar = Bar(dvbS2Panel, "BCLC2S2Qebar", 14, y);
    ACLC2S28mbar = Bar(dvbS2Panel, "ACLC2S28mbar", 3, y);
    ACLC2S28ebar = Bar(dvbS2Panel, "ACLC2S28ebar", 14, y);
    BCLC2S28mbar = Bar(dvbS2Panel, "BCLC2S28mbar", 3, y);
    BCLC2S28ebar = Bar(dvbS2Panel, "BCLC2S28ebar", 14, y);
    ACLCS2mbar = Bar(dvbS2Panel, "ACLCS2mbar", 3, y);
    ACLCS2ebar = Bar(dvbS2Panel, "ACLCS2ebar", 15, y);
    BCLCS2mbar = Bar(dvbS2Panel, "BCLCS2mbar", 3, y);
    BCLCS2ebar = Bar(dvbS2Panel, "BCLCS2ebar", 15, y);
    ACLC2S216Ambar = Bar(dvbS2Panel, "ACLC2S216Ambar", 3, y);
    ACLC2S216Aebar = Bar(dvbS2Panel, "ACLC2S216Aebar", 14, y);
    BCLC2S216Ambar = Bar(dvbS2Panel, "BCLC2S216Ambar", 3, y);
    BCLC2S216Aebar = Bar(dvbS2Panel, "BCLC2S216Aebar", 14, y);
    ACLC2S232Ambar = Bar(dvbS2Panel, "ACLC2S232Ambar", 3, y);
    ACLC2S232Aebar = Bar(dvbS2Panel, "ACLC2S232Aebar", 14, y);
    BCLC2S232Ambar = Bar(dvbS2Panel, "BCLC2S232Ambar", 3, y);
    BCLC2S232Aebar = Bar(dvbS2Panel, "BCLC2S232Aebar", 14, y);
    CorrelMantBar = Bar(dvbS2Panel, "CorrelMantBar", 255, y);
    NBITER_NF_QPSK_56TBar = Bar(dvbS2Panel, "NBITER_NF_QPSK_56TBar", 255, y);
    GAINLLR_NF_QPSK_56TBar = Bar(dvbS2Panel, "GAINLLR_NF_QPSK_56TBar", 255, y);
    NBITER_NF_8PSK_56TBar = Bar(dvbS2Panel, "NBITER_NF_8PSK_56TBar", 255, y);
    GAINLLR_NF_8PSK_56TBar = Bar(dvbS2Panel, "GAINLLR_NF_8PSK_56TBar", 255, y);

    // The second panel has its own coordinates, so the stack starts afresh: its four bars lie at
    // 230, 252, 274 and 296.
    y = 230;
    TBarPllcorrQPSK2 = Bar(debugPanel, "TBarPllcorrQPSK2", 14, y);
    TBarPllcorr8PSK = Bar(debugPanel, "TBarPllcorr8PSK", 12, y);
    TBarPllcorr16APSK = Bar(debugPanel, "TBarPllcorr16APSK", 14, y);
    TBarPllcorr32APSK = Bar(debugPanel, "TBarPllcorr32APSK", 14, y);
}

std::array<widgets::TrackBar*, 20> DecoderControls::LoopCoefficientBars() const
{
    // The timing-loop and delineator bars are in the list too, but not the correlation, LDPC and
    // debug bars. The array size must follow the list: a removed entry without a smaller size
    // would leave a null pointer at the end.
    return {RTCS2alphabar,  RTCS2betabar,   DelinThreshUnlockbar, DelinThreshLockbar, ACLC2S2Qmbar,
            BCLC2S2Qmbar,   BCLC2S2Qebar,   ACLC2S28mbar,         BCLC2S28mbar,       BCLC2S28ebar,
            ACLCS2mbar,     ACLCS2ebar,     BCLCS2mbar,           BCLCS2ebar,         ACLC2S216Ambar,
            BCLC2S216Ambar, BCLC2S216Aebar, ACLC2S232Ambar,       BCLC2S232Ambar,     BCLC2S232Aebar};
}

} // namespace ondrel::frontend
