/*
 * Connects the stream reader to the controls, the settings and the log, and owns the reader's
 * lifetime. The main thread sets switches and creates, ends or replaces the reader here; what the
 * reader reports comes back through the Show, Udp and Recording methods, which set lamps and add
 * log lines. Recording and UDP state are held twice, as a control's tag and as a flag in state_,
 * and the methods here keep the two in step. A null control or an empty callback in the view is
 * skipped.
 */
#include "stream/reader/stream_outputs.h"

#include "hardware/clock.h"
#include "receiver/config_settings.h"
#include "stream/reader/local_addresses.h"

#include <algorithm>
#include <charconv>

#include <arpa/inet.h>

namespace ondrel::stream {

namespace {

const std::string RuleLine(70, 'x');
constexpr uint16_t DefaultUdpPort = 1234;

RecordingOptions WithOwner(RecordingOptions options, std::function<std::string()> owner)
{
    if (!options.owner)
        options.owner = std::move(owner);
    return options;
}

} // namespace

std::optional<uint16_t> PortNumberFromText(const std::string& text)
{
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // Testing `at` against the end refuses trailing text, so "1234x" is no port. An empty text, a
    // sign or a number too big for `unsigned` already fails in from_chars.
    if (error != std::errc() || at != end || value == 0 || value > 65535)
        return std::nullopt;
    return uint16_t(value);
}

uint16_t UdpPortFromText(const std::string& text) { return PortNumberFromText(text).value_or(DefaultUdpPort); }

bool IsLoopbackAddress(const std::string& text)
{
    in_addr address{};
    return ParseIpv4(text, address) && (ntohl(address.s_addr) >> 24) == 127;
}

// Below the limit nothing is withheld. From the limit up, mode 2 withholds, mode 0 repeats the
// previous answer and any other mode releases: the modes 2, 0, 1 in turn give true, true, false. A
// passing 0 therefore does not switch the output back and forth.
bool UdpWithheldForRate(bool wasWithheld, int32_t symbolRateKs, uint8_t demodLockMode)
{
    if (symbolRateKs < TsReader::UdpLimitKs)
        return false;
    if (demodLockMode == 2)
        return true;
    return demodLockMode == 0 && wasWithheld;
}

// The owner callback runs each time a recording file is created, with RecordingLock held, so each
// file is named after the OM_ID of that moment. Without a graph in the options the built-in
// playback feed is used.
StreamOutputs::StreamOutputs(hw::BridgeDevices& devices, receiver::ReceiverState& state, TsAnalysis& analysis,
                             StreamOutputsView view, StreamOutputsOptions options)
    : devices_(devices), state_(state), analysis_(analysis), view_(std::move(view)),
      settings_(std::move(options.settings)),
      recording_(WithOwner(std::move(options.recording), [this] { return Setting("OM_ID", "NO-INI"); })),
      graph_(options.graph ? options.graph : &playbackFeed_),
      localAddresses_(options.localAddresses ? std::move(options.localAddresses) : LocalIpv4Addresses),
      stackAddressCount_(options.stackAddressCount ? std::move(options.stackAddressCount) : StackIpv4AddressCount)
{
}

StreamOutputs::~StreamOutputs()
{
    // The reader must end while the mailbox is still open, because WaitFor runs its last calls and
    // posts; closing the mailbox first would drop them.
    if (reader_) {
        reader_->Terminate();
        reader_->WaitFor();
        reader_.reset();
    }
    mailbox_.Close();
}

ReaderLinks StreamOutputs::Links()
{
    return ReaderLinks{devices_, state_, analysis_, recording_, udp_, *graph_, mailbox_, *this, AnalysisTimerRequest};
}

std::string StreamOutputs::Setting(const char* key, const char* fallback) const
{
    if (!settings_.get)
        return fallback;
    return settings_.get(key).value_or(fallback);
}

void StreamOutputs::SetSetting(const char* key, const std::string& value)
{
    if (settings_.set)
        settings_.set(key, value);
}

void StreamOutputs::Memo(const std::string& line)
{
    if (view_.memo)
        view_.memo(line);
}

void StreamOutputs::SetTag(TagControl* control, int tag)
{
    if (control)
        control->SetTag(tag);
}

void StreamOutputs::InitTS_UDP()
{
    Memo(RuleLine);
    Memo("            ------TS  IP and UDP detection ------");

    localAddressList_ = localAddresses_();
    const std::vector<std::string>& addresses = localAddressList_;
    // The count is held in a byte, so 300 addresses show as 255, while the loop below still lists
    // them all.
    localIpCount_ = uint8_t(std::min<size_t>(addresses.size(), 255));
    Memo("nbr of local IP: " + std::to_string(localIpCount_) + " ");
    for (size_t i = 0; i < addresses.size(); ++i)
        Memo("IP n\u00b0 " + std::to_string(i + 1) + " = " + addresses[i]);
    // A loopback address is always this machine's own, though the list leaves it out: it stays, so that a
    // configuration can keep the program's traffic on this machine. Another address this machine does not
    // have gives way to its first, and that is said; "0.0.0.0" (the default) means any address.
    std::string localIp = Setting("TS_LocalIP", "0.0.0.0");
    if (!addresses.empty() && !IsLoopbackAddress(localIp) &&
        std::find(addresses.begin(), addresses.end(), localIp) == addresses.end()) {
        if (localIp != "0.0.0.0")
            Memo(receiver::ReplacedValueLine("UDP", "TS_LocalIP", localIp, "not an address of this machine",
                                             addresses.front() + " is used instead"));
        localIp = addresses.front();
        SetSetting("TS_LocalIP", localIp);
    }
    Memo("nbr of local IP  touv\u00e9es avec nouvelle m\u00e9thode: " + std::to_string(stackAddressCount_()) + " ");

    std::string destination = Setting("TS_AddrUDP", "230.0.0.1");
    if (addresses.empty()) {
        if (destination != "127.0.0.1")
            Memo(receiver::ReplacedValueLine("UDP", "TS_AddrUDP", destination, "this machine has no network address",
                                             "127.0.0.1 is used instead"));
        destination = "127.0.0.1";
        SetSetting("TS_AddrUDP", destination);
    }

    // Done even when the destination is empty: the old connection then ends and nothing takes its
    // place.
    udp_.Disconnect();
    std::string summary;
    if (!destination.empty()) {
        const std::string bound = destination == "127.0.0.1" ? destination : localIp;
        const std::string portText = Setting("TS_Port", "1234");
        const uint16_t port = UdpPortFromText(portText);
        // UdpPortFromText replaces a bad text silently, so the text is parsed again here to tell
        // whether the log must mention it.
        if (!PortNumberFromText(portText))
            Memo(receiver::ReplacedValueLine("UDP", "TS_Port", portText, "not a port number (1 to 65535)",
                                             std::to_string(port) + " is used instead"));
        // The port the datagrams go to, whatever the setting's text.
        summary = "UDP address : " + destination + " port : " + std::to_string(port) + " using IP interface : " + bound;
        // Without a local address the destination is this machine itself, and the stream is sent there.
        std::string error;
        // Cleared before connecting, so that a refusal on the former connection does not keep the
        // lamp dark on the new one.
        udpRefusing_ = false;
        if (udp_.Connect(destination, port, bound, error))
            ShowUdpLamp();
        else
            summary += "pas de Socket, TS_UDP Impossible!";
    }
    Memo(summary);
    Memo(RuleLine);
}

void StreamOutputs::SetUdpSwitch(bool on)
{
    // UDPswitch reads the tag to learn the current position, so the tag and the flag must change
    // together.
    SetTag(view_.UDPOnOff, on ? 1 : 0);
    state_.UdpOutputOn = on;
}

// Moves only the control; recording starts or stops when imgRecordClick acts on the tag.
void StreamOutputs::SetRecordSwitch(bool on) { SetTag(view_.RecordOnOffBtn, on ? 1 : 0); }

void StreamOutputs::UDPswitch()
{
    const bool on = view_.UDPOnOff && view_.UDPOnOff->Tag() != 0;
    SetUdpSwitch(!on);
}

void StreamOutputs::RecordOnOffBtnDblClick()
{
    const bool on = view_.RecordOnOffBtn && view_.RecordOnOffBtn->Tag() != 0;
    SetRecordSwitch(!on);
    imgRecordClick();
}

void StreamOutputs::imgRecordClick()
{
    if (view_.RecordOnOffBtn && view_.RecordOnOffBtn->Tag() == 1) {
        state_.RecordingOn = true;
        Memo("Recording ready to start  "); // the reader creates the file at its next block
        SetTag(view_.LedRecord, 1);
        return;
    }
    // The flag goes first: Record tests it again under RecordingLock, so once Close has had the
    // lock the reader cannot open a new file.
    state_.RecordingOn = false;
    const std::string failure = recording_.Close();
    Memo("Recording stopped.");
    if (!failure.empty())
        Memo(failure);
    SetTag(view_.LedRecord, 0);
}

void StreamOutputs::CloseRecordingForExit()
{
    if (!recording_.IsOpen())
        return;
    SetTag(view_.RecordOnOffBtn, 0);
    state_.RecordingOn = false;
    SetTag(view_.LedRecord, 0);
    // A reader still running closes the file itself at its next block; the lock is not held meanwhile.
    WaitMicroseconds(500000);
    // If the reader closed the file during the wait, this finds no descriptor and returns an empty
    // text, so either side may come first.
    const std::string failure = recording_.Close();
    Memo("Recording stopped.");
    if (!failure.empty())
        Memo(failure);
}

// Leaves a new, paused reader in place of the old one, which must have ended first so that two
// never run together. On false after a failed wait the old reader stays in reader_, already told
// to end, and a later call can try again.
bool StreamOutputs::StartGetTSThread()
{
    if (reader_) {
        reader_->Terminate();
        // This wait does not serve the mailbox, so a reader blocked in a call onto the main thread
        // cannot end within it; the start then fails instead of hanging.
        if (!reader_->AwaitFinished(ReaderAcknowledgeMicros).precise)
            return false;
        if (reader_->Suspended())
            reader_->Resume();
        if (!reader_->AwaitFinished(ReaderAcknowledgeMicros).precise)
            return false;
        reader_->WaitFor();
        reader_.reset();
    }
    // The old reader has ended (waited for above): nothing is left to settle before the new one starts.
    // A clock that cannot time a wait still fails it here.
    if (!WaitMicroseconds(0))
        return false;
    reader_ = std::make_unique<TGetTSThread>(Links()); // paused; LastReadCount starts at 0
    state_.TsThreadRunning = false;
    return true;
}

// With exitButton set, a wait that runs out returns false and keeps the reader, so the caller can
// try again. Without it the bounded waits do not decide: WaitFor serves the mailbox for as long as
// the reader needs.
bool StreamOutputs::StopGetTSThread(bool exitButton)
{
    if (!reader_)
        return true;
    reader_->Terminate();
    if (!reader_->AwaitFinished(ReaderAcknowledgeMicros).precise && exitButton)
        return false;
    if (reader_->Suspended())
        reader_->Resume();
    if (exitButton && !reader_->AwaitFinished(ExitResumeMicros).precise)
        return false;
    reader_->WaitFor();
    reader_.reset();
    return true;
}

void StreamOutputs::EnableAnalysisTimerSync()
{
    // A request of 1 turns the timer on and any other value turns it off. The request is then
    // reset to 0, so another call without a new request turns the timer off.
    const bool on = AnalysisTimerRequest.load() == 1;
    if (view_.analysisTimer)
        view_.analysisTimer(on);
    AnalysisTimerRequest.store(0);
}

void StreamOutputs::ShowStreamDeviceLost()
{
    if (view_.streamDeviceLost)
        view_.streamDeviceLost();
}

void StreamOutputs::ShowReaderMessage(const std::string& text)
{
    if (view_.message)
        view_.message(text);
}

void StreamOutputs::RecordingEnded(const std::string& line)
{
    // Only the controls and the log are left to do: when RecordingOutput returns a failure text
    // from Record or Flush, it has already closed the file and cleared the flag.
    SetTag(view_.RecordOnOffBtn, 0);
    SetTag(view_.LedRecord, 0);
    Memo(line);
}

void StreamOutputs::UdpRefused(const std::string& line)
{
    // An empty line changes the lamp without a log entry.
    if (!line.empty())
        Memo(line);
    udpRefusing_ = true;
    ShowUdpLamp();
}

void StreamOutputs::UdpResumed()
{
    udpRefusing_ = false;
    ShowUdpLamp();
}

void StreamOutputs::ShowUdpLamp()
{
    // Refusal and withholding are kept apart, so that the end of one does not light the lamp while
    // the other still holds.
    SetTag(view_.LedUDP, udp_.Connected() && !udpRefusing_ && !udpWithheld_ ? 1 : 0);
}

void StreamOutputs::ShowUdpForwarding()
{
    if (!udp_.Connected()) {
        udpWithheld_ = false; // no sender: nothing leaves whatever the rate, and nothing is said about it
        return;
    }
    // The previous answer is passed in because lock mode 0 repeats it.
    const bool withheld =
        UdpWithheldForRate(udpWithheld_, int32_t(state_.SymbolRateKs.load()), state_.DemodLockMode.load());
    // Only a change goes further, so repeated calls at the same rate and mode add nothing to the
    // log.
    if (withheld == udpWithheld_)
        return;
    // Stored before ShowUdpLamp is called, which reads it.
    udpWithheld_ = withheld;
    if (withheld)
        Memo("UDP output stopped: DVB-S2 at " + std::to_string(TsReader::UdpLimitKs) +
             " kS/s and above is not forwarded");
    else
        Memo("UDP output resumed");
    ShowUdpLamp();
}

void StreamOutputs::StreamLoss(const std::string& line) { Memo(line); }

} // namespace ondrel::stream
