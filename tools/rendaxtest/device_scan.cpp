/*
 * Walks the driver's device list once and gives each device whose description fits to one of the
 * four roles. A device is opened through the ChannelButtons handlers, and its handle is then
 * looked up in a fresh driver list; a handle of 0 means the device is not used. The serial
 * recorded for a used device steers which later devices may pair with it. On Pro boards the two
 * stream devices are opened only as a check and closed again, while the two I2C devices stay open.
 */
#include "device_scan.h"

#include "hardware/device_list_rules.h"

namespace ondrel::rendaxtest {

namespace {
constexpr int deviceRule = 44;

std::string UsedWithHandle(uint32_t handle) { return "OK, we will use it with Handle: " + std::to_string(handle); }
} // namespace

// For A and B, the first one recorded fixes the chip that the other must come from, whichever
// channel is listed first.
bool PairedWith(const DeviceRole& role, const std::string& serial)
{
    return role.Serial.empty() || hw::SameBridgeChip(serial, role.Serial);
}

void DeviceScan::Scan()
{
    // C's flag is left alone: a later scan skips the rule for C while C is open and so would not
    // set it again.
    state_.A.ChannelFound = false;
    state_.B.ChannelFound = false;
    (void)devices_.GetFTDeviceCount();
    const uint32_t count = devices_.DeviceCount;
    state_.LastDescription = std::to_string(count);
    if (count == 0) {
        io_.memo("No USB device or no power on it");
        return;
    }
    // Assumed until the timer checks: a failing queue status on B clears it, and the next tick
    // then tries to open B again.
    state_.DeviceBPresent = true;
    io_.memo("we have found " + std::to_string(count) + " device(s)");
    for (uint32_t i = 0; i < count; ++i)
        ScanDevice(i);
    CheckDriverAndChips();
}

// The list is built again after the open because GetDeviceInfoDetail reads from the last list
// built, and one made before the open would not hold the new handle.
void DeviceScan::Take(DeviceRole& role, uint32_t index, void (ChannelButtons::*open)(), bool isOpen)
{
    // The open handlers take no argument and read the index from the role, so it is stored first.
    role.DeviceIndex = index;
    if (!isOpen)
        (buttons_.*open)();
    (void)devices_.CreateDeviceInfoList();
    (void)devices_.GetDeviceInfoDetail(index);
    role.Handle = devices_.DeviceInfo.DeviceHandle;
}

void DeviceScan::TakeAsA(uint32_t index, const std::string& description)
{
    // If A was open already, the description of the device that was really opened is kept.
    const bool wasOpen = devices_.DeviceOpenA;
    Take(state_.A, index, &ChannelButtons::BtnOpenAClick, wasOpen);
    if (!wasOpen && devices_.DeviceOpenA)
        state_.DescriptionA = description;
}

void DeviceScan::ReportTaken(DeviceRole& role, const std::string& serial)
{
    // An unused device leaves the role's serial as it was, so it has no influence on pairing.
    if (role.Handle == 0) {
        io_.memo("we will not use it");
        return;
    }
    io_.memo(UsedWithHandle(role.Handle));
    role.Serial = serial;
}

void DeviceScan::ScanDevice(uint32_t i)
{
    io_.memo(Rule('.', deviceRule));
    io_.memo("device " + std::to_string(i) + ":");
    // Stays empty when the serial cannot be read. A device taken as B is then not watched, since
    // the timer stops on an empty serial.
    std::string serial;
    if (devices_.GetFTDeviceSerialNo(i) == d2xx::status::ok) {
        serial = devices_.DeviceText;
        io_.memo("device serial N\u00B0 " + serial);
    } else {
        io_.memo("This device has no serial N\u00B0");
    }
    if (devices_.GetFTDeviceDescription(i) != d2xx::status::ok) {
        io_.memo("Cannot read the name");
        return;
    }
    // DeviceText is shared by the serial and description queries, so each text is copied before
    // the next call.
    const std::string d = devices_.DeviceText;
    state_.LastDescription = d;
    io_.memo("device named: " + d);

    // The role rules, in this order, each on its own.
    if ((d == "USB <-> NIM tuner A" || d == "Rendax A" || (d == "Rendax-Express A" && !devices_.DeviceOpenA)) &&
        PairedWith(state_.B, serial)) {
        io_.memo("For I2C, we can use this device");
        // The first two names can match while A is open; Take then only records the index and
        // handle again.
        TakeAsA(i, d);
        ReportTaken(state_.A, serial);
    }
    // Looks at the open flag alone, so an A left open by an earlier scan counts as found whichever
    // device is being examined.
    if (devices_.DeviceOpenA)
        state_.A.ChannelFound = true;

    if ((d == "USB <-> NIM tuner B" || d == "Rendax B" || (d == "Rendax-Express B" && !devices_.DeviceOpenB)) &&
        PairedWith(state_.A, serial)) {
        io_.memo("For TS, we can use this device");
        Take(state_.B, i, &ChannelButtons::BtnOpenBClick, devices_.DeviceOpenB);
        ReportTaken(state_.B, serial);
    }

    if (d == "Rendax_Pro_TS2 A" && !devices_.DeviceOpenA && PairedWith(state_.B, serial)) {
        io_.memo("For NIM I2C, we will use this device");
        TakeAsA(i, d);
        ReportTaken(state_.A, serial);
        if (devices_.DeviceOpenA && state_.A.Handle != 0)
            state_.A.ChannelFound = true;
    }

    if (d == "Rendax_Pro_TS2 B" && !devices_.DeviceOpenB && PairedWith(state_.A, serial)) {
        io_.memo("For TS2 transfer, we will use this device");
        Take(state_.B, i, &ChannelButtons::BtnOpenBClick, false);
        if (devices_.DeviceOpenB && state_.B.Handle != 0) {
            state_.B.ChannelFound = true;
            io_.memo(UsedWithHandle(state_.B.Handle));
            // The serial must be kept before the close, since the timer finds B by it, even at
            // another list index.
            state_.B.Serial = serial;
            // Only checked here: the timer opens it again and watches it.
            buttons_.BtnCloseBClick();
        } else {
            io_.memo("we will not use it");
        }
    }

    if (d == "Rendax_Pro_TS1 A" && !devices_.DeviceOpenC && PairedWith(state_.D, serial)) {
        io_.memo("For External I2C, we will use this device");
        Take(state_.C, i, &ChannelButtons::BtnOpenCClick, false);
        if (devices_.DeviceOpenC && state_.C.Handle != 0) {
            io_.memo(UsedWithHandle(state_.C.Handle));
            state_.C.ChannelFound = true;
            state_.C.Serial = serial;
        } else {
            io_.memo("we will not use it");
        }
    }

    if (d == "Rendax_Pro_TS1 B" && !devices_.DeviceOpenD) {
        io_.memo("For TS1 transfer, we will use this device");
        Take(state_.D, i, &ChannelButtons::BtnOpenDClick, false);
        io_.memo(state_.D.Handle != 0 ? UsedWithHandle(state_.D.Handle) : std::string("we will not use it"));
        if (devices_.DeviceOpenD && state_.D.Handle != 0) {
            state_.D.ChannelFound = true;
            state_.D.Serial = serial;
            // Closing clears DeviceOpenD, so a later scan can check this device again.
            buttons_.BtnCloseDClick();
        }
    }
}

void DeviceScan::CheckDriverAndChips()
{
    // D2XX reads the driver version through the handle of an open device, so it is asked for only
    // when A was found.
    if (state_.A.ChannelFound) {
        uint32_t version = 0;
        if (devices_.GetDriverVersion(version) != d2xx::status::ok)
            version = 0; // read as the oldest
        io_.memo(Rule('.', deviceRule));
        io_.memo("USB driver version: " + hw::FormatVersion(version));
        if (hw::DriverTooOld(version))
            io_.message("FTDI USB driver too old!");
    }
    if (!state_.A.ChannelFound && !state_.B.ChannelFound)
        io_.memo(">>>>>>>>>> NO Rendax connected to USB MASTER! <<<<<<<<<<<<");
    if (!state_.C.ChannelFound)
        io_.memo(">>>>>>>>>> NO Rendax-Pro connected to USB AUX! <<<<<<<<<<<");
}

} // namespace ondrel::rendaxtest
