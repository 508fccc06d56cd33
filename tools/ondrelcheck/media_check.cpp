/*
 * Checks that this machine can play the samples: a sound output, the GStreamer elements, a decoder
 * per codec, and the QSL picture. The button handler turns the lamps red, then runs the sound,
 * element and picture steps in that order, and each step logs to the memo. The steps share
 * state_.FiltersUsable, which the handler sets and the steps only clear, so one failure is enough
 * to keep the play buttons from being enabled here.
 */
#include "media_check.h"

#include "jpeg_file.h"

#include "stream/playback/decoder_lookup.h"
#include "stream/playback/graph_name.h"
#include "stream/usrc/usrc_set.h"
#include "widgets/image_led.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>

#include <gst/gst.h>

#include <cstdio>
#include <system_error>

namespace ondrel::ondrelcheck {
namespace {

struct CodecEntry {
    const char* format; // how the log names the format
    const char* caps;
};

// The caps come from the playback code instead of being spelled out here, so the check follows a
// change made there.
std::vector<CodecEntry> VideoCodecs()
{
    using stream::VideoCodec;
    return {{"MPEG-2 video", stream::VideoCodecStream(VideoCodec::Mpeg2).caps},
            {"H.264 video", stream::VideoCodecStream(VideoCodec::H264).caps},
            {"H.265 video", stream::VideoCodecStream(VideoCodec::H265).caps}};
}

std::vector<CodecEntry> AudioCodecs()
{
    using stream::AudioCodec;
    return {{"MPEG audio", stream::AudioCodecStream(AudioCodec::Mpa).caps},
            {"AAC audio", stream::AudioCodecStream(AudioCodec::Aac).caps},
            {"AC-3 audio", stream::AudioCodecStream(AudioCodec::Ac3).caps}};
}

bool FactoryExists(const char* name)
{
    // The lookup returns a reference that must be released, although only existence matters; no
    // element is made.
    GstElementFactory* factory = gst_element_factory_find(name);
    if (!factory)
        return false;
    gst_object_unref(factory);
    return true;
}

} // namespace

void MediaCheck::TestDirectshowBtnClick()
{
    for (widgets::ImageLed* led : {c_.LedAudioCard, c_.USRCled, c_.DemuxLed, c_.LedQSL, c_.LavLed})
        Red(led);
    c_.Image7->show();
    io_.repaint();
    // Set before the steps because they only clear it; setting it later would hide a missing sound
    // output.
    state_.FiltersUsable = true;
    detectSoundCard();
    detectDirectshowfilters();
    // The buttons are enabled only when all three are disabled. If even one is enabled already,
    // the set is left as it stands, and a failed check disables none.
    if (state_.FiltersUsable && !c_.PlayMpeg2Btn->isEnabled() && !c_.PlayH264Btn->isEnabled() &&
        !c_.PlayH265Btn->isEnabled())
        for (QPushButton* b : {c_.PlayMpeg2Btn, c_.PlayH264Btn, c_.PlayH265Btn})
            b->setEnabled(true);
    ShowQsl();
    io_.repaint();
}

void MediaCheck::detectSoundCard()
{
    io_.memo(Rule('x', 70));
    io_.memo("------ Audio output detection ------");
    const std::vector<SoundOutput> outputs = outputs_ ? outputs_() : std::vector<SoundOutput>{};
    if (outputs.empty()) {
        io_.memo("no Sound output/card/driver not found ");
        c_.AudioLevelBar->setEnabled(false);
        state_.FiltersUsable = false;
        return;
    }
    io_.memo(std::to_string(outputs.size()) + " Sound output(s) found");
    Green(c_.LedAudioCard);
    for (const SoundOutput& output : outputs) {
        if (output.name.empty())
            io_.memo("error searching product name");
        else
            io_.memo("product name :" + output.name.substr(0, 32));
    }
    // Only the last output decides this line: outputs with 2 and then 1 channels log Mono, and a
    // last one with 6 channels logs nothing.
    if (outputs.back().channels == 1)
        io_.memo("Mono");
    else if (outputs.back().channels == 2)
        io_.memo("Stereo");
    // The program's own volume, never the system's mixer.
    if (volume_.IsSupported()) {
        volume_.GetData();
        char line[64];
        std::snprintf(line, sizeof line, "left volume = %d , right volume = %d", volume_.LeftVolume(),
                      volume_.RightVolume());
        io_.memo(line);
    }
    // Both channels are set after the levels were logged, so the memo shows the volume as it was
    // before the check.
    volume_.SetLeftVolume(0x8000);
    volume_.SetRightVolume(0x8000);
    volume_.SetData();
    c_.AudioLevelBar->setEnabled(true);
}

void MediaCheck::detectDirectshowfilters()
{
    io_.memo(Rule('x', 70));
    io_.memo("------ Search for Directshow filters and codecs ------");
    // The old graph is destroyed first; the assignment alone would construct the new one while the
    // old still existed.
    graph_.reset();
    graph_ = std::make_unique<CheckGraph>(state_.HandleB);
    std::string reason;
    if (StartGstreamer(reason))
        graph_->FGraphBuilder = gst_pipeline_new("checker graph");
    if (!graph_->FGraphBuilder) {
        io_.memo("Filter graph creation error." + (reason.empty() ? std::string() : " " + reason));
        state_.FiltersUsable = false;
        return;
    }
    // A new pipeline carries a floating reference; this turns it into an owned one.
    gst_object_ref_sink(graph_->FGraphBuilder);
    io_.memo("Filter graph creation success.");
    // Without a demultiplexer the decoder search is skipped, so after a button click LavLed stays
    // red.
    if (!FindSourceAndDemultiplexer(*graph_))
        return;
    FindSplitterAndDecoders(*graph_);
}

// A missing stream source clears FiltersUsable but the search goes on, so the memo also reports on
// the demultiplexer. Only a demultiplexer that cannot be added gives false.
bool MediaCheck::FindSourceAndDemultiplexer(CheckGraph& graph)
{
    // The stream source element, found through the registry as the receiver finds it.
    GstElement* source = CheckGraph::Make(usrc::kFactoryName, "Universal Source");
    if (!source) {
        io_.memo("***>> Cannot find the \"Universal Source\" filter.");
        state_.FiltersUsable = false;
    } else {
        io_.memo("OK :\"Universal Source\" filter found.");
    }
    if (!graph.Add(source)) {
        io_.memo(">> cannot add \"Universal Source\" filter.");
        state_.FiltersUsable = false;
    } else {
        graph.FUniversalSourceFilter = source;
        io_.memo("OK : \"Universal Source\" filter added.");
        Green(c_.USRCled);
    }

    GstElement* demuxer = CheckGraph::Make("tsdemux", "MPEG-2 Demultiplexer");
    if (!demuxer) {
        io_.memo("Cannot use the MPEG-2 Demultiplexer filter.");
        state_.FiltersUsable = false;
    }
    if (!graph.Add(demuxer)) {
        io_.memo("Cannot add the \"MPEG-2 Demultiplexer\" filter.");
        state_.FiltersUsable = false;
        return false;
    }
    graph.FMpeg2DeMultiplexerFilter = demuxer;
    io_.memo("OK :\"MPEG-2 Demultiplexer\" filter added.");
    Green(c_.DemuxLed);
    return true;
}

void MediaCheck::LavFailed()
{
    state_.FiltersUsable = false;
    Red(c_.LavLed);
}

void MediaCheck::FindSplitterAndDecoders(CheckGraph& graph)
{
    // The splitter source of playback: a file source feeding its own demultiplexer.
    GstElement* splitter = FactoryExists("tsdemux") ? CheckGraph::Make("filesrc", "LAV splitter Source") : nullptr;
    if (!splitter) {
        io_.memo("***>> Cannot find the \"LAV splitter Source\" filter (filesrc + tsdemux).");
        LavFailed();
    } else {
        io_.memo("OK :\"LAV splitter Source\" filter found (filesrc + tsdemux).");
    }
    if (!graph.Add(splitter)) {
        io_.memo(">> Cannot add \"LAV splitter Source\" filter.");
        LavFailed();
    } else {
        graph.FUniversalSourceFilter = splitter;
        io_.memo("OK :\"LAV splitter Source\" filter added.");
        Green(c_.LavLed);
    }

    // A decoder for each codec of the samples, as decodebin will choose it; none is added to the graph.
    const auto find = [this](const char* filter, const std::vector<CodecEntry>& codecs) {
        // Every codec is tried, even after a miss, so the memo lists each gap. LavLed may already
        // be green from the splitter above, and one miss turns it red again: with H.265 alone
        // missing, five codecs log OK and the lamp ends red.
        for (const CodecEntry& codec : codecs) {
            if (const auto decoder = stream::FindDecoder(codec.caps)) {
                io_.memo(std::string("OK :\"") + filter + "\" filter found for " + codec.format + ": " +
                         decoder->factory + ".");
            } else {
                io_.memo(std::string("***>> Cannot find the \"") + filter + "\" filter for " + codec.format + ".");
                LavFailed();
            }
        }
    };
    find("LAV video decoder", VideoCodecs());
    find("LAV audio decoder", AudioCodecs());
}

void MediaCheck::ShowQsl()
{
    const std::filesystem::path file = folder_ / QslFileName;
    std::error_code error;
    // This overload does not throw, and a path that cannot be examined counts as absent. An absent
    // file shows the built-in picture and leaves LedQSL alone, while an unreadable one below turns
    // it red.
    if (!std::filesystem::exists(file, error)) {
        c_.Image7->show();
        c_.Image5->hide();
        io_.repaint();
        return;
    }
    QImage picture;
    std::string reason;
    if (!LoadJpegFile(file, picture, reason)) {
        io_.memo(std::string(QslFileName) + " cannot be read as a JPEG picture: " + reason);
        Red(c_.LedQSL);
        c_.Image5->hide();
        c_.Image7->show();
        io_.repaint();
        return;
    }
    c_.Image7->hide();
    // The picture is fitted inside Image5 without distortion: 800 x 400 in a 400 x 300 label
    // becomes 400 x 200.
    c_.Image5->setPixmap(QPixmap::fromImage(picture).scaled(c_.Image5->size(), Qt::KeepAspectRatio,
                                                            Qt::SmoothTransformation));
    c_.Image5->show();
    Green(c_.LedQSL);
    io_.repaint();
}

} // namespace ondrel::ondrelcheck
