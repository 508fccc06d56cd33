#pragma once
// The window's arrangement: its display modes, keys, floating panels and texts, then every control to its
// place. Last of the wiring: it reads controls of every area.

namespace ondrel::app {

class Areas;
class WindowLink;
struct Panels;

void WireLayout(Areas& a, const Panels& p, WindowLink& w);

} // namespace ondrel::app
