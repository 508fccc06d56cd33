#include "stream/analysis/psi_sections.h"

#include <algorithm>

namespace ondrel::stream {

namespace {

constexpr uint8_t ServiceDescriptorTag = 0x48;

// Reads a service descriptor's fields that lie in [at, end).
void DecodeServiceDescriptor(const uint8_t* s, int at, int end, ServiceEntry& service)
{
    if (at >= end)
        return;
    service.has_service_type = true;
    service.service_type = s[at++];
    if (at >= end)
        return;
    service.provider_name_length = s[at++];
    int last = std::min(at + service.provider_name_length, end);
    service.has_provider_name = true;
    service.provider_name.assign(reinterpret_cast<const char*>(s + at), size_t(last - at));
    at = last;
    if (at >= end)
        return;
    service.service_name_length = s[at++];
    last = std::min(at + service.service_name_length, end);
    service.has_service_name = true;
    service.service_name.assign(reinterpret_cast<const char*>(s + at), size_t(last - at));
}

} // namespace

bool DecodeSdtSection(const uint8_t* s, int size, SdtSection& sdt)
{
    // Header (8 bytes), original_network_id and a reserved byte (3) and CRC (4): section_length at least 12.
    if (size < 15)
        return false;
    const int sectionLength = size - 3;
    const int crcStart = sectionLength - 1;
    sdt.header = DecodeSectionHeader(s);
    sdt.original_network_id = uint16_t((s[8] << 8) | s[9]);
    sdt.services.clear();

    // A service's five fixed bytes must lie before the CRC.
    for (int at = 11; at < sectionLength - 3 && at + 5 <= crcStart;) {
        ServiceEntry service;
        service.service_id = uint16_t((s[at] << 8) | s[at + 1]);
        service.EIT_schedule_flag = s[at + 2] & 0x02;
        service.EIT_present_following_flag = s[at + 2] & 0x01;
        service.running_status = s[at + 3] >> 5;
        service.free_CA_mode = s[at + 3] & 0x10;
        service.descriptors_loop_length = uint16_t(((s[at + 3] & 0x0F) << 8) | s[at + 4]);
        at += 5;
        const int loopEnd = std::min(at + service.descriptors_loop_length, crcStart);
        if (service.descriptors_loop_length != 0 && at + 2 <= loopEnd) {
            service.has_descriptor = true;
            service.descriptor_tag = s[at];
            service.descriptor_length = s[at + 1];
            if (service.descriptor_tag == ServiceDescriptorTag)
                DecodeServiceDescriptor(s, at + 2, std::min(at + 2 + service.descriptor_length, loopEnd), service);
        }
        // Only the first descriptor is read; the rest of the loop is passed over.
        at += service.descriptors_loop_length;
        sdt.services.push_back(std::move(service));
    }
    return true;
}

} // namespace ondrel::stream
