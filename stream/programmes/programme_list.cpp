/*
 * Decides when the collected tables are enough for a programme list, then turns them into text
 * lines and filled buttons. ProgressOf copies the counters into a plain record and
 * ProgrammeListFinished judges that record alone. ListProgrammes walks the programme numbers once:
 * for each it finds the PMT, picks at most one video and one audio stream, writes the lines and
 * then asks for a button number. Nothing is kept between calls.
 */
#include "stream/programmes/programme_list.h"

#include "stream/programmes/programme_texts.h"

namespace ondrel::stream {

namespace {

struct FoundStream {
    uint16_t pid = 0;
    std::string codec;
};

// One programme's streams: for each kind the first entry in PMT order that has a codec.
struct ProgrammeStreams {
    std::optional<FoundStream> video;
    std::optional<FoundStream> audio;
};

// A null PMT yields neither stream, so its programme is still listed but gets no button.
ProgrammeStreams StreamsOf(const PmtSection* pmt)
{
    ProgrammeStreams found;
    if (!pmt)
        return found;
    for (const EsEntry& entry : pmt->entries) {
        const EsCodec codec = CodecOfStreamType(entry.stream_type);
        // An entry without a codec also lands on the audio slot here; the test of the kind below
        // keeps it from being stored.
        std::optional<FoundStream>& slot = codec.kind == EsKind::Video ? found.video : found.audio;
        if (codec.kind != EsKind::None && !slot)
            slot = FoundStream{entry.elementary_PID, std::string(codec.name)};
    }
    return found;
}

} // namespace

ListProgress ProgressOf(const DvbTables& tables, bool analysisDone, uint16_t blockCount, uint16_t blockLimit,
                        int32_t tries)
{
    ListProgress p;
    p.ProgramCount = tables.ProgramCount();
    p.AnalysisDone = analysisDone;
    p.SdtComplete = tables.SdtComplete != 0;
    p.PatProgramCount = tables.PatProgramCount;
    p.PmtAcceptedCount = tables.PmtAcceptedCount;
    p.AnalysisBlockCount = blockCount;
    p.AnalysisBlockLimit = blockLimit;
    p.AnalysisTries = tries;
    return p;
}

bool ProgrammeListFinished(const ListProgress& p)
{
    // An analysis already marked done answers false even when its tables are complete, and without
    // a programme even the run-out of tries does not finish the list.
    if (p.ProgramCount < 1 || p.AnalysisDone)
        return false;
    // With the limit at 21, a try count of 21 is the first to pass, whatever PMTs or SDT are still
    // outstanding.
    if (p.AnalysisTries > MaxUnfinishedTicks - 1)
        return true;
    const bool everyPmt = p.PatProgramCount == p.PmtAcceptedCount;
    return everyPmt && (p.SdtComplete || p.AnalysisBlockCount >= p.AnalysisBlockLimit);
}

std::optional<int> ProgrammeButtonNumber(int j, int skipped, bool hasVideo)
{
    // For programmes with video, without video, with video, the third has j = 2 and skipped = 1
    // and so gets button 2.
    const int b = j + 1 - skipped;
    if (!hasVideo || b > 6 || b < 1)
        return std::nullopt;
    return b;
}

ProgrammeListing ListProgrammes(const DvbTables& tables, bool french)
{
    ProgrammeListing listing;
    std::vector<std::string>& lines = listing.lines;
    lines.push_back((french ? "nombre de programmes trouvés: " : "number of programs found: ") +
                    std::to_string(tables.ProgramCount()));
    const bool sdt = tables.SdtComplete != 0;
    int skipped = 0;
    for (size_t j = 0; j < tables.ProgramNumbers.size(); ++j) {
        const uint16_t number = tables.ProgramNumbers[j];
        const uint16_t pmtPid = tables.ServicePmtPid[number];
        const PmtSection* pmt = tables.AcceptedPmt(pmtPid);
        const ProgrammeStreams streams = StreamsOf(pmt);

        std::string name = sdt ? KeepPrintableChars(tables.ServiceNames[number]) : std::string();
        const std::string provider = sdt ? KeepPrintableChars(tables.ProviderNames[number]) : "?";
        const std::string type = sdt ? KeepPrintableChars(tables.ServiceTypeTexts[number]) : "?";
        // The test comes after the filtering, so a name made up only of dropped characters is
        // replaced too. The number is the place in the list, which can differ from the button
        // number.
        if (name.empty())
            name = "Station" + std::to_string(j + 1);
        // Set before the button is decided, so a programme that gets no button counts as well.
        listing.lastPmtPid = pmtPid;
        const uint16_t pcrPid = pmt ? pmt->PCR_PID : NullPid;

        lines.push_back("------------------------------");
        lines.push_back("Program" + std::to_string(j + 1) + ": " + name);
        if (streams.video) {
            lines.push_back("Provider : " + provider);
            lines.push_back("Service Number: " + std::to_string(number));
            lines.push_back("Type of Service : " + type);
            lines.push_back("PMt Pid : " + std::to_string(pmtPid));
            lines.push_back("Pcr Pid : " + std::to_string(pcrPid));
            lines.push_back("Video Pid : " + std::to_string(streams.video->pid));
            lines.push_back("Video Codec : " + streams.video->codec);
            if (streams.audio) {
                lines.push_back("Audio Pid : " + std::to_string(streams.audio->pid));
                lines.push_back("Audio Codec : " + streams.audio->codec);
            } else {
                lines.push_back("*** No Audio ***");
            }
        } else {
            // Without video the PCR PID is left out, and missing audio is not marked by a line of
            // its own.
            lines.push_back("Provider : " + provider);
            lines.push_back("Type de service : " + type);
            lines.push_back("Service Number: " + std::to_string(number));
            lines.push_back("PMt Pid : " + std::to_string(pmtPid));
            if (streams.audio) {
                lines.push_back("Audio Pid : " + std::to_string(streams.audio->pid));
                lines.push_back("Audio Codec : " + streams.audio->codec);
            }
        }

        const std::optional<int> button = ProgrammeButtonNumber(int(j), skipped, streams.video.has_value());
        if (!button) {
            // Programmes past the sixth button are counted here too. That holds the computed
            // number at 7 for the rest of the list, so they get lines but no button.
            ++skipped;
            continue;
        }
        // A button number is given only to a programme with video, so streams.video can be read
        // from here on.
        ListedButton b;
        b.number = *button;
        b.caption = ListedButtonCaption(name);
        // The PMT PID fills the audio column when there is no audio stream; the codec beside it is
        // then empty, which ListedAudioItem turns into item 0.
        const std::string audioPid = std::to_string(streams.audio ? streams.audio->pid : pmtPid);
        const std::string audioCodec = streams.audio ? streams.audio->codec : std::string();
        b.row = {name, std::to_string(streams.video->pid), audioPid, streams.video->codec, audioCodec, provider};
        b.shade = ShadeOfVideoCodec(streams.video->codec);
        // Button 1 belongs to the first programme with video, which need not be the first one
        // listed.
        if (b.number == 1) {
            listing.videoItem = ListedVideoItem(streams.video->codec);
            listing.audioItem = ListedAudioItem(audioCodec);
        }
        listing.buttons.push_back(std::move(b));
    }
    return listing;
}

} // namespace ondrel::stream
