#pragma once
// The setters' rule: store a new value and tell whether it changed, so that only a change repaints or
// runs a handler.

namespace ondrel::widgets {

template <class T>
constexpr bool SetIfChanged(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace ondrel::widgets
