/*
 * Composes the help texts of the three service tools and selects one by tool name. Each text is
 * its own usage and description joined with the shared Options block, and the two tools that work
 * with the board also get Environment. AnswerHelpOrVersion hands the chosen function, not a
 * finished text, to the receiver's common request handling.
 */
#include "tools/program_help.h"

#include "receiver/file_locations.h"
#include "receiver/program_information.h"

#include <cstring>

namespace ondrel::tools {

namespace {

// Options and Environment are built during static initialisation, so the help functions must not
// be called from another file's static initialisers.
const std::string Options = "  --help     show this help and exit\n"
                            "  --version  show the version and exit\n";

// The closing newline lets CheckerHelp append its own ONDREL_AUDIO line directly as one more entry
// of the list.
const std::string Environment = "Environment:\n"
                                "  ONDREL_BRIDGE=sim    run on the simulated board instead of a USB receiver\n"
                                "  ONDREL_SIM=<file>    the simulated board's scenario (a built-in board when unset)\n";

} // namespace

std::string CheckerHelp()
{
    // The configuration path is worked out from the running program's folder, so the help names
    // the file for this installation.
    const receiver::FileLocations at = receiver::LocateFiles(receiver::RunningProgramFolder());
    return "Usage: ondrelcheck\n"
           "       ondrelcheck --help | --version\n"
           "\n"
           "Checks whether this computer is ready for the receiver: the USB bridge and the front end, the\n"
           "stream source element and the decoders, the sample streams REFTEST.TS, H264AAC.TS, H265AC3.TS and\n"
           "the QSL picture ZorvelQSL.jpg in the working directory, and the route to the report service named by\n"
           "[WebMonitoring] ReportServer in " + (at.configDirectory / receiver::ConfigFileName).string() + ".\n"
           "Other arguments are ignored.\n"
           "\n" + Options + "\n" + Environment +
           "  ONDREL_AUDIO=none    play no sound\n";
}

std::string BenchHelp()
{
    return "Usage: rendaxtest\n"
           "       rendaxtest --help | --version\n"
           "\n"
           "The test bench for assembled Rendax boards: finds the bridges, initialises the I2C channels, and\n"
           "tests the front end, the LNB supply, the 22 kHz tone, the LEDs, the GPIO and the displays (the Digole\n"
           "picture is read from \"myQSL_262k with Digole command\" in the working directory).\n"
           "Other arguments are ignored.\n"
           "\n" + Options + "\n" + Environment;
}

std::string FilterSetupHelp()
{
    // Environment is left out here, and the exit codes follow instead; they must be kept equal to
    // what filtersetup returns.
    return "Usage: filtersetup\n"
           "       filtersetup --help | --version\n"
           "\n"
           "Installs the stream source plugin libgstusrc.so, from beside this program or from the installation\n"
           "it belongs to, into the user's GStreamer plugin folder ($XDG_DATA_HOME/gstreamer-1.0/plugins,\n"
           "~/.local/share/gstreamer-1.0/plugins by default), and checks that GStreamer finds the element\n"
           "usrcsrc there. An installed receiver finds the plugin of its installation without it.\n"
           "Other arguments are ignored.\n"
           "\n" + Options +
           "\n"
           "Exit codes: 0 installed; 1 no plugin to install; 3 the folder or the file cannot be written; 4 the\n"
           "file is not a working plugin (nothing installed), or GStreamer does not find usrcsrc once installed.\n";
}

std::optional<int> AnswerHelpOrVersion(const char* name, int argc, const char* const* argv)
{
    // strcmp gives 0 on equality; a name that is neither of the first two falls through to the
    // filtersetup text, so a new tool needs its own branch.
    std::string (*help)() = std::strcmp(name, "ondrelcheck") == 0  ? CheckerHelp
                            : std::strcmp(name, "rendaxtest") == 0 ? BenchHelp
                                                                    : FilterSetupHelp;
    // The result is passed on unchanged, so an empty optional reaches the caller as it is.
    return receiver::AnswerInformationRequest(argc, argv, name, help);
}

} // namespace ondrel::tools
