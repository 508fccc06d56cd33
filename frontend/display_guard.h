#pragma once
// Displays and getters fill their controls from the chip. A control set from code runs its handler when
// its value changes, so without care a display would run the write handlers of the controls it fills:
// they would write back what was just read, or write a register from controls not yet filled (the loop
// display sets the CARCFG boxes one by one), or start a search (a loop switch that reads 'On').
//
// A display holds a DisplayGuard::Scope while it fills its controls; the write handlers bound to those
// controls do nothing while one is held. What the user sets, and what the program sets outside a
// display, runs the handlers as usual. Main thread only.
namespace ondrel::frontend {

class DisplayGuard {
public:
    class Scope {
    public:
        explicit Scope(DisplayGuard& guard) : guard_(guard) { ++guard_.depth_; }
        ~Scope() { --guard_.depth_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        DisplayGuard& guard_;
    };

    // A display is filling its controls: write handlers stand aside.
    bool Filling() const { return depth_ > 0; }

private:
    int depth_ = 0;
};

} // namespace ondrel::frontend
