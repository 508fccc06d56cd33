/*
 * Composes the help text with the file paths that apply to the running program, and passes the
 * command line on to the receiver's information request. ReceiverHelp is handed over as a
 * function, so the files are located and the text is put together only when it is called.
 */
#include "app/program_help.h"

#include "receiver/file_locations.h"
#include "receiver/program_information.h"

namespace ondrel::app {

std::string ReceiverHelp()
{
    // Worked out again on each call and not cached, starting from the running program's folder, so
    // the paths printed are the ones found for this copy of the program.
    const receiver::FileLocations at = receiver::LocateFiles(receiver::RunningProgramFolder());
    const std::string config = (at.configDirectory / receiver::ConfigFileName).string();
    const std::string data = at.dataDirectory.string();
    // Any place other than UserFolders gets the second wording. The same test is made again below
    // for the line about the defaults, so the two must stay in step.
    const std::string where = at.place == receiver::FilePlace::UserFolders
                                  ? "in the user's folders: installed, no ondrelConfig.ini beside the program"
                                  : "in the program's own folder: its build, or an ondrelConfig.ini beside it";
    // Adjacent literals join before any + is applied. The conditional pieces need their
    // parentheses because + binds tighter than ?:, and they give empty text when they do not
    // apply, so no blank line is left behind.
    return "Usage: ondrel [ondrelConfig<name>]\n"
           "       ondrel --help | --version\n"
           "\n"
           "The receiver and analyser of DVB-S and DVB-S2 amateur television for the Rendax USB receiver.\n"
           "\n"
           "  ondrelConfig<name>  the configuration file to read instead of ondrelConfig.ini, in the same\n"
           "                      folder; the name must begin with \"ondrelConfig\" and name no folder. The\n"
           "                      programme list of [PIDs] and [UDP] always come from ondrelConfig.ini.\n"
           "                      Any other single argument is refused in a message and ondrelConfig.ini\n"
           "                      is read; with two arguments or more, ondrelConfig.ini is read.\n"
           "  --help              show this help and exit\n"
           "  --version           show the version and exit\n"
           "\n"
           "Files, " + where + ":\n"
           "  configuration  " + config + "\n" +
           (at.place == receiver::FilePlace::UserFolders
                ? "                 (made with every setting at its default on the first start)\n"
                : "") +
           "  QSL picture    " + (at.configDirectory / "ZorvelQSL.jpg").string() + "\n"
           "  snapshots      " + data + "/photoT<hhmmss>.JPG\n"
           "  recordings     <OM_ID>_14_12_2026_23h18_38.TS (date and time of the start) in the working directory\n"
           "  data log       <OM_ID>_ZorvelData_14_12_2026_23h18mn38s.txt in the working directory\n" +
           (at.problem.empty() ? "" : "  note: " + at.problem + "\n") +
           "\n"
           "Environment:\n"
           "  ONDREL_BRIDGE=sim    run on the simulated board instead of a USB receiver\n"
           "  ONDREL_SIM=<file>    the simulated board's scenario (a built-in board when unset)\n"
           "  ONDREL_AUDIO=none    play no sound\n"
           "  XDG_CONFIG_HOME, XDG_DATA_HOME, HOME  where an installed receiver keeps its files\n";
}

std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv)
{
    // The optional comes back unchanged, so its meaning is set by AnswerInformationRequest alone.
    return receiver::AnswerInformationRequest(argc, argv, "ondrel", ReceiverHelp);
}

} // namespace ondrel::app
