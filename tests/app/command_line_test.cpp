/*
 * Checks how the configuration file is chosen from the command-line parameters: each row gives
 * ChooseConfigFile a list and compares the file name and the optional message it returns.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

using ondrel::app::ChooseConfigFile;

TEST(ConfigFileChoice, OneParameterBeginningWithTheBaseNameIsTakenAsItStands)
{
    struct Case {
        std::vector<std::string> parameters;
        std::string file;
        std::string message; // empty: none
    };
    // A refused parameter falls back to ondrelConfig.ini, and the message quotes at most 12
    // characters, the length of the base name: /tmp/ondrelConfig.ini shows as /tmp/ondrelC. Two
    // parameters count as none and draw no message.
    const std::vector<Case> cases = {
        {{}, "ondrelConfig.ini", ""},
        {{"a.ini", "b.ini"}, "ondrelConfig.ini", ""},
        {{"ondrelConfig.ini"}, "ondrelConfig.ini", ""},
        {{"ondrelConfig_portable.ini"}, "ondrelConfig_portable.ini", ""},
        {{"ondrelConfig"}, "ondrelConfig", ""},
        {{"OndrelConfig.ini"}, "ondrelConfig.ini", "parameter no conform: (OndrelConfig)"},
        {{"my.ini"}, "ondrelConfig.ini", "parameter no conform: (my.ini)"},
        {{"ondrelConfig/../../etc/passwd"}, "ondrelConfig.ini", "parameter no conform: (ondrelConfig)"},
        {{"ondrelConfig..ini"}, "ondrelConfig.ini", "parameter no conform: (ondrelConfig)"},
        {{"/tmp/ondrelConfig.ini"}, "ondrelConfig.ini", "parameter no conform: (/tmp/ondrelC)"},
    };
    for (const Case& c : cases) {
        const auto choice = ChooseConfigFile(c.parameters);
        EXPECT_EQ(choice.fileName, c.file);
        EXPECT_EQ(choice.message.value_or(""), c.message);
    }
}
