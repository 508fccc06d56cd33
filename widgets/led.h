#pragma once
// A small lamp: round with a bezel, square, or a simple round lamp, each with highlight and shadow
// reflections, lit or dark in one of eight colours or in colours supplied by the owner. It can blink
// on its own timer or be lit for a while (Pulse, Flash); blinking and pulsing share the one timer, and
// a pulse is refused while blinking.
//
// The lit state is read with isLit and written with setLit (the widget's own enabled state is left
// alone); every change of it, whoever makes it, fires OnChange.
#include "widgets/canvas.h"
#include "widgets/drawn_control.h"

#include <cstdint>
#include <functional>

class QTimer;

namespace ondrel::widgets {

enum LedColorType : uint8_t {
    lctRed,
    lctBlue,
    lctGreen,
    lctyellow,
    lctMangenta,
    lctGrey,
    lctCyan,
    lctWhite,
    lctUser,
};

enum LedStyleType : uint8_t { lstRound, lstSquare, lstSimpleRound };

// Asked for the colour of a lctUser lamp; TheColor holds the default and may be replaced.
using zcGetColor = std::function<void(QWidget* sender, TColor& TheColor)>;

class TzLed : public DrawnControl {
    Q_OBJECT
public:
    explicit TzLed(QWidget* parent = nullptr);
    ~TzLed() override;

    TNotifyEvent OnChange;
    zcGetColor OnGetOnColor;
    zcGetColor OnGetOffColor;

    bool SteelLook() const { return fSteel; }
    void SetSteelLook(bool on);
    LedStyleType LedStyle() const { return fStyle; }
    void SetLedStyle(LedStyleType style);
    LedColorType LEDColor() const { return fLEDColor; }
    void SetLEDColor(LedColorType color);
    bool isLit() const { return fLEDON; }
    void setLit(bool lit);
    bool Blink() const { return fIsBlink; }
    void SetBlink(bool on);
    // Milliseconds between two toggles while blinking; 0 or less stops the toggling.
    int BlinkInterval() const { return fInterval; }
    void SetBlinkInterval(int interval);

    // Lights the lamp for Duration tenths of a second (nothing while blinking); a pulse under way is
    // restarted with the new duration.
    void Pulse(uint32_t Duration);
    // A pulse of half a second.
    void Flash();

    // Whether the timer is running (blinking or a pulse under way).
    bool TimerActive() const;

    // The drawing unit of a lamp this wide: width div 17, limited to 1…6.
    static int Unit(int width);
    // The lit and the dark colour of the table (lctUser gives red and dark red).
    static TColor LitColor(LedColorType color);
    static TColor DarkColor(LedColorType color);
    // The colour the lamp shows in its present state, after the owner's colour events for lctUser.
    TColor LampColor();

    QImage render() override;

protected:
    // Timer handlers: a blink toggles the lit state; the end of a pulse stops the timer and darkens.
    virtual void DoBlink();
    virtual void EndPulse();

private:
    enum class TimerUse : uint8_t { Blink, Pulse };
    void armTimer(int interval, TimerUse use);
    void stopTimer();
    void paintRound(TCanvas& canvas, int V) const;
    void paintReflections(TCanvas& canvas, int V) const;
    void paintSquare(TCanvas& canvas, TColor lamp, int V) const;

    bool fSteel = false;
    LedColorType fLEDColor = lctRed;
    bool fLEDON = false;
    bool fIsBlink = false;
    // Created on first use and kept: stopping it stands for freeing it, so that no tick ever deletes
    // the timer that is calling it.
    QTimer* fTimer = nullptr;
    TimerUse fTimerUse = TimerUse::Blink;
    // A tick is running (an OnChange handler may free the lamp from inside it).
    bool fInTick = false;
    int fInterval = 500;
    LedStyleType fStyle = lstRound;
};

} // namespace ondrel::widgets
