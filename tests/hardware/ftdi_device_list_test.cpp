/*
 * Checks how listEntries() turns the USB devices found into the entries a program sees, and how
 * deviceTypeOfRelease() maps a release number to a device type. The tests pass in plain records or
 * numbers, so no hardware takes part. bridge() builds the dual-channel device that yields two
 * entries, channel A before channel B; the cable records have another product id and yield one.
 */
#include "hardware/d2xx/ftdi_device_list.h"

#include <gtest/gtest.h>

using namespace ondrel::d2xx;

namespace {

UsbDevice bridge(uint8_t bus, uint8_t address, std::string product, std::string serial)
{
    return {bus, address, dualChannelProductId, 0x0700, true, status::ok, std::move(product), std::move(serial)};
}

} // namespace

TEST(FtdiDeviceList, DualChannelBridgeIsTwoEntriesWithChannelLetters)
{
    const auto entries = listEntries({bridge(1, 4, "Rendax_Pro_TS2", "RX1234")});
    // An ASSERT, because indexing a shorter vector below would be undefined behaviour.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].description, "Rendax_Pro_TS2 A");
    EXPECT_EQ(entries[0].serial, "RX1234A");
    EXPECT_EQ(entries[0].location, (ChannelLocation{1, 4, 0}));
    EXPECT_EQ(entries[1].description, "Rendax_Pro_TS2 B");
    EXPECT_EQ(entries[1].serial, "RX1234B");
    EXPECT_EQ(entries[1].location, (ChannelLocation{1, 4, 1}));
    for (const ListEntry& e : entries) {
        EXPECT_EQ(e.type, deviceTypeFt2232h);
        EXPECT_EQ(e.id, 0x04036010u);
        // Both channels share one locId: bus 1 in the high byte and address 4 in the low one. Only
        // location tells the channels apart by number.
        EXPECT_EQ(e.locId, 0x0104u);
        EXPECT_TRUE(e.highSpeed);
    }
}

TEST(FtdiDeviceList, OtherFtdiDevicesAreOneEntryWithTheirOwnTexts)
{
    const UsbDevice cable{2, 3, 0x6001, 0x0600, false, status::ok, "FT232R USB UART", "A9XYZ"};
    const auto entries = listEntries({cable});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].description, "FT232R USB UART");
    EXPECT_EQ(entries[0].serial, "A9XYZ");
    EXPECT_EQ(entries[0].type, 5u);
    EXPECT_EQ(entries[0].id, 0x04036001u);
}

TEST(FtdiDeviceList, OrderFollowsBusAndAddressWhateverTheOrderFound)
{
    const UsbDevice cable{1, 9, 0x6001, 0x0600, false, status::ok, "Cable", "C1"};
    const auto entries = listEntries({bridge(3, 2, "Rendax", "S2"), cable, bridge(1, 5, "Rendax", "S1")});
    std::vector<std::string> serials;
    for (const ListEntry& e : entries)
        serials.push_back(e.serial);
    EXPECT_EQ(serials, (std::vector<std::string>{"S1A", "S1B", "C1", "S2A", "S2B"}));
    // The same three devices in another order: C1 still follows the two channels of S1.
    EXPECT_EQ(listEntries({cable, bridge(1, 5, "Rendax", "S1"), bridge(3, 2, "Rendax", "S2")})[2].serial, "C1");
}

TEST(FtdiDeviceList, LongTextsAreCutBeforeTheChannelLetter)
{
    const auto entries = listEntries({bridge(1, 1, std::string(70, 'd'), "0123456789ABCDEF")});
    ASSERT_EQ(entries.size(), 2u);
    // 61 characters and the two of " B" make 63. The serial keeps 14 of its 16 characters, so that
    // its letter is the 15th.
    EXPECT_EQ(entries[1].description, std::string(61, 'd') + " B");
    EXPECT_EQ(entries[1].serial, "0123456789ABCDB");
    EXPECT_EQ(entries[1].serial.size(), 15u);
}

TEST(FtdiDeviceList, ChipWithoutSerialStillPairsItsChannels)
{
    const auto entries = listEntries({bridge(1, 1, "Dual RS232-HS", "")});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].serial, "A");
    EXPECT_EQ(entries[1].serial, "B");
}

TEST(FtdiDeviceList, UnreadableTextsKeepTheEntriesAndTheirStatus)
{
    UsbDevice locked = bridge(1, 2, "Rendax", "S1");
    // The record still holds its texts, so the status alone must blank them, channel letter
    // included.
    locked.strings = status::deviceNotOpened;
    const auto entries = listEntries({locked});
    ASSERT_EQ(entries.size(), 2u);
    for (const ListEntry& e : entries) {
        EXPECT_EQ(e.strings, status::deviceNotOpened);
        EXPECT_EQ(e.description, "");
        EXPECT_EQ(e.serial, "");
    }
}

TEST(FtdiDeviceList, DeviceTypeFromRelease)
{
    // 0x0600 gives 5 here, as the cable test above expects.
    const std::vector<std::pair<uint16_t, uint32_t>> cases = {
        {0x0200, 1}, {0x0400, 0}, {0x0500, 4}, {0x0600, 5}, {0x0700, 6},
        {0x0800, 7}, {0x0900, 8}, {0x1000, 9}, {0x0123, 3},
    };
    for (const auto& [release, type] : cases)
        EXPECT_EQ(deviceTypeOfRelease(release), type) << std::hex << release;
}
