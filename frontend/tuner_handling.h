#pragma once
// The handlers between the tuner controls of the receiver window and the tuner and LNA drivers: the
// baseband gain and low-pass bandwidth of each tuner kind, the STV6120's RF inputs and LNA and path
// switches, the input choice on the boards with two inputs, and the STVVGLNA amplifiers (probe,
// initialisation, gain read-out). Failures are lines in the log memo. Main thread only.
//
// The handlers are bound to the controls while this object lives. Setting a control from code runs its
// handler only when the value changes, so the read-backs here run handlers only for values that moved.
#include "frontend/tuner_controls.h"
#include "frontend/tuner_conversions.h"

#include "receiver/receiver_state.h"
#include "hardware/demod.h"
#include "hardware/tuners/tuner_bus.h"

#include <QMetaObject>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ondrel::frontend {

// What the handlers need of the window besides their own controls. Every member may be left empty.
struct TunerView {
    std::function<void(const std::string&)> memo;        // one line to the log memo
    std::function<void(const std::string&)> setNimName;  // NimNameTxt's caption
    // A text on the Digole display at (column, row); on the OLED at (column, line) in a font.
    std::function<void(int column, int row, const std::string& text)> digoleText;
    std::function<void(int column, int line, const std::string& text, int font)> oledText;
    // The LNB supply and 22 kHz tone radios of the tuning inputs ("LNB volt": 0, 13, 18 V; "22kHz":
    // off, on, TS); the input choice restores them per input on the Pro2 edition.
    widgets::RadioGroup* RgLNB = nullptr;
    widgets::RadioGroup* Rg22kHz = nullptr;
    // The register views of the expert view (RegTunertxt), one per tuner; the STV6111's shows both
    // tuners of kind 7.
    std::function<void()> AfficheContenuSTV6110;
    std::function<void()> AfficheContenuSTB6100;
    std::function<void()> AfficheContenuSTV6111;
    std::function<void()> AfficheContenuSTV6120;
};

class TunerHandling {
public:
    static constexpr uint8_t TunerAddress = 0xC0;
    static constexpr uint8_t SecondTunerAddress = 0xC6; // kind 7
    static constexpr uint8_t LnaAddress = 0xC8;
    static constexpr uint8_t SecondLnaAddress = 0xCE;

    TunerHandling(hw::Demod& demod, receiver::ReceiverState& state, TunerControls& controls, TunerView view);
    ~TunerHandling();
    TunerHandling(const TunerHandling&) = delete;
    TunerHandling& operator=(const TunerHandling&) = delete;

    // The tuning inputs' radios, once they exist.
    void SetInputControls(widgets::RadioGroup* RgLNB, widgets::RadioGroup* Rg22kHz);
    // The tuners' register views, once they exist.
    void SetRegisterViews(std::function<void()> stv6110, std::function<void()> stb6100,
                          std::function<void()> stv6111, std::function<void()> stv6120);

    // The register listing after the handlers that write the tuner. While one of these lives, the
    // handlers under it leave the listing to it, and the last to end shows the fitted tuner's registers
    // once: a user's action that runs several writing handlers in turn (the setters of start-up, a
    // symbol rate's bandwidth and frequency) reads the registers once, after the last write.
    class RegisterListing {
    public:
        explicit RegisterListing(TunerHandling& handling);
        ~RegisterListing();
        RegisterListing(const RegisterListing&) = delete;
        RegisterListing& operator=(const RegisterListing&) = delete;

    private:
        TunerHandling& handling_;
    };
    // The register view of the fitted tuner by NimKind, now (kind 0: none).
    void ShowRegistersByKind();

    // Start-up, the tuner part of the front-end set-up by NimKind, in this order. SetGainBarByKind: the
    // gain bar's range and position. InitTunerByKind: the tuner initialisation with its memo line and,
    // for kind 5, the LNA probe and what follows it (NimNameTxt, the LNA initialisation and first
    // read-out for kind 6), then the register listing. ApplyTunerSetters: the setters that bring the
    // tuner to the controls (and enable the input choice on kinds 5 to 7), then the register listing.
    // Kind 0 does nothing.
    void SetGainBarByKind();
    void InitTunerByKind();
    void ApplyTunerSetters();
    // The tuner's baseband gain and bandwidth read back into their controls by NimKind (the end of the
    // configuration read), and the bandwidth alone (after a frequency preset).
    void ReadBackGainAndBandwidthByKind();
    void ReadBackBandwidthByKind();

    // Handlers of the controls. Each that writes the tuner ends with its register listing.
    void setBaseBandGain(); // TbarBaseBandGain, CboxBBgain
    void setBandWidth();    // TBarBandWidth
    void setSTV6120LNAandBandPath(); // Path1, Path2, LNAAonoff, LNADonOff
    void FplugChoiceRgClick();
    void VGLNAinitBtnClick();
    void ReadLNAregisters(); // Read_LNA_btn; every refresh tick on kind 6

    void detectLNA();
    void setSTV6120RFinputPath();
    void getSTV6120LNAbandPath();

    // Per tuner: the gain and bandwidth setters write the bar's value and read the result back into
    // the bar and its text, then list the fitted tuner's registers; the getters read it back.
    void setSTV6110BaseBandGain();
    void getSTV6110BaseBandGain();
    void setSTV6110BandWidth();
    void getSTV6110BandWidth();
    void setSTV6120BaseBandGain();
    void getSTV6120BaseBandGain();
    void setSTV6120BandWidth();
    void getSTV6120BandWidth();
    void setSTB6100BaseBandGain();
    void getSTB6100BaseBandGain();
    void setSTB6100BandWidth();
    void getSTB6100BandWidth();
    void setSTV6111BaseBandGain() {} // the STV6111 has no baseband gain control
    void getSTV6111BaseBandGain() {}
    void setSTV6111BandWidth();
    void getSTV6111BandWidth();

    // The low-pass bandwidth (MHz) the tuner driver last set or read back.
    uint8_t BandWidthMiseMhz() const { return bandWidthMiseMhz_; }

    // The hooks it was handed, for the completeness check after wiring.
    const TunerView& View() const { return view_; }

private:
    hw::TunerBus Bus() const { return {demod_.i2c(), demod_.DemodI2cAddress}; }
    void Memo(const std::string& line) const;
    void SetBandWidth(TunerType tuner);
    void GetBandWidth(TunerType tuner);
    void SetBaseBandGain(TunerType tuner);
    void GetBaseBandGain(TunerType tuner);
    // Shows the remembered LNB supply and tone of one input on the Pro2 edition.
    void RestoreInputSettings(const char* volt, uint8_t volts, const char* tone, uint8_t toneItem);
    bool ReadStv6120(uint8_t reg, uint8_t& value) const;
    bool WriteStv6120(uint8_t reg, uint8_t value) const;
    void Bind();

    hw::Demod& demod_;
    receiver::ReceiverState& state_;
    TunerControls& c_;
    TunerView view_;
    uint8_t bandWidthMiseMhz_ = 0;
    // setSTV6120LNAandBandPath is under way: its own read-back of the switches runs no handler.
    bool writingPaths_ = false;
    int listings_ = 0; // RegisterListing scopes alive
    std::vector<QMetaObject::Connection> connections_;
};

} // namespace ondrel::frontend
