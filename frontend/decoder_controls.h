#pragma once
// The controls that hold the DVB-S2 decoder's settings: on the DVB-S2 panel, which is never shown, the
// carrier-loop coefficient bars (a mantissa bar ending in "mbar" and an exponent bar ending in "ebar"
// per register), the delineator hysteresis and timing-loop bars, the correlation threshold and the LDPC
// iterations and gains; on the debug panel the carrier-loop correction bars of the modulations above
// QPSK. Only code moves them. The window gives the panels; the controls live as long as they do.
#include "widgets/track_bar.h"

#include <array>

class QWidget;

namespace ondrel::frontend {

class DecoderControls {
public:
    DecoderControls(QWidget* dvbS2Panel, QWidget* debugPanel);
    DecoderControls(const DecoderControls&) = delete;
    DecoderControls& operator=(const DecoderControls&) = delete;

    // HYSTTHRESH and RTCS2, a nibble each.
    widgets::TrackBar* DelinThreshUnlockbar = nullptr;
    widgets::TrackBar* DelinThreshLockbar = nullptr;
    widgets::TrackBar* RTCS2alphabar = nullptr;
    widgets::TrackBar* RTCS2betabar = nullptr;
    // The loop coefficients: mantissa 0..3, exponent 0..14 (ACLCS2 and BCLCS2: 0..15).
    widgets::TrackBar* ACLC2S2Qmbar = nullptr;
    widgets::TrackBar* ACLC2S2Qebar = nullptr;
    widgets::TrackBar* BCLC2S2Qmbar = nullptr;
    widgets::TrackBar* BCLC2S2Qebar = nullptr;
    widgets::TrackBar* ACLC2S28mbar = nullptr;
    widgets::TrackBar* ACLC2S28ebar = nullptr;
    widgets::TrackBar* BCLC2S28mbar = nullptr;
    widgets::TrackBar* BCLC2S28ebar = nullptr;
    widgets::TrackBar* ACLCS2mbar = nullptr;
    widgets::TrackBar* ACLCS2ebar = nullptr;
    widgets::TrackBar* BCLCS2mbar = nullptr;
    widgets::TrackBar* BCLCS2ebar = nullptr;
    widgets::TrackBar* ACLC2S216Ambar = nullptr;
    widgets::TrackBar* ACLC2S216Aebar = nullptr;
    widgets::TrackBar* BCLC2S216Ambar = nullptr;
    widgets::TrackBar* BCLC2S216Aebar = nullptr;
    widgets::TrackBar* ACLC2S232Ambar = nullptr;
    widgets::TrackBar* ACLC2S232Aebar = nullptr;
    widgets::TrackBar* BCLC2S232Ambar = nullptr;
    widgets::TrackBar* BCLC2S232Aebar = nullptr;
    widgets::TrackBar* CorrelMantBar = nullptr; // 0..255
    // The LDPC iterations and gains of QPSK and 8PSK 5/6, 0..255.
    widgets::TrackBar* NBITER_NF_QPSK_56TBar = nullptr;
    widgets::TrackBar* GAINLLR_NF_QPSK_56TBar = nullptr;
    widgets::TrackBar* NBITER_NF_8PSK_56TBar = nullptr;
    widgets::TrackBar* GAINLLR_NF_8PSK_56TBar = nullptr;

    // Debug panel: the carrier-loop corrections of QPSK (the second), 8PSK (0..12), 16APSK and 32APSK
    // (0..14).
    widgets::TrackBar* TBarPllcorrQPSK2 = nullptr;
    widgets::TrackBar* TBarPllcorr8PSK = nullptr;
    widgets::TrackBar* TBarPllcorr16APSK = nullptr;
    widgets::TrackBar* TBarPllcorr32APSK = nullptr;

    // The bars whose change writes all loop coefficients (the four ACLC2 exponent bars have no handler).
    std::array<widgets::TrackBar*, 20> LoopCoefficientBars() const;
};

} // namespace ondrel::frontend
