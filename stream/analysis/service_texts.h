#pragma once
// The texts that the SDT gives each service: one text per 16-bit service id, empty until a service
// entry with that id is met.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ondrel::stream {

class ServiceTexts {
public:
    // The text of `serviceId`; empty when none was set.
    const std::string& operator[](uint16_t serviceId) const;
    void Set(uint16_t serviceId, std::string text) { texts_[serviceId] = std::move(text); }
    void Clear() { texts_.clear(); }

private:
    std::unordered_map<uint16_t, std::string> texts_;
};

// The text of an SDT service_type.
std::string_view ServiceTypeText(uint8_t serviceType);

// A provider or service name as shown: only the bytes 0x20..0x7F are kept (character-table selectors and
// every other byte are dropped); a name whose length field is 0 reads "not indicated".
std::string ServiceNameText(uint8_t length, std::string_view raw);

} // namespace ondrel::stream
