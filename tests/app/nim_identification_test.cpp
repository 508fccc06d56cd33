// What start-up shows for each front-end module on each board edition.
#include "app/nim_identification.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ondrel::testing {
namespace {

using receiver::Edition;

// Four bools in a row are easily swapped: the order is Plus, Plain, Pro, Pro2. Other members of
// Edition keep their defaults.
Edition Flags(bool plus, bool plain, bool pro, bool pro2)
{
    Edition e;
    e.Plus = plus;
    e.Plain = plain;
    e.Pro = pro;
    e.Pro2 = pro2;
    return e;
}

// One row of the table: kind, edition and description go in, the rest is expected back. The order
// matters, since rows are filled by position; v1 and express may be left out and are then false.
struct IdCase {
    const char* name;
    uint8_t kind;
    Edition edition;
    const char* description;
    const char* memo;
    const char* nimName;
    // No value means that the module sets no board name, which differs from an empty name.
    std::optional<std::string> rendaxName;
    const char* hint;
    const char* family;
    // Three outcomes: true enables the control, false disables it, and no value means that the
    // identification says nothing about it. The same holds for the tone.
    std::optional<bool> lnb;
    std::optional<bool> tone;
    bool v1 = false;
    bool express = false;
};

class Identification : public ::testing::TestWithParam<IdCase> {};

TEST_P(Identification, ShowsTheModuleAndBoard)
{
    const IdCase& c = GetParam();
    const app::NimIdentification id = app::IdentifyNim(c.kind, c.edition, c.description);
    // Each row must be an accepted pairing of module and edition; refused ones have their own test
    // below.
    EXPECT_FALSE(id.incompatible);
    EXPECT_EQ(id.memoLine, c.memo);
    EXPECT_EQ(id.nimName, c.nimName);
    EXPECT_EQ(id.rendaxName, c.rendaxName);
    EXPECT_EQ(id.hintFirstLine, c.hint);
    EXPECT_EQ(id.boardFamily, c.family);
    // An optional without a value equals only another one without a value, so rows with nullopt
    // also fail if the control is set to false.
    EXPECT_EQ(id.lnbEnabled, c.lnb);
    EXPECT_EQ(id.tone22kEnabled, c.tone);
    EXPECT_EQ(id.v1, c.v1);
    EXPECT_EQ(id.express, c.express);
}

const Edition none{};
// A Pro2 board carries the Pro flag as well; Pro2 alone is not accepted for kind 5.
const Edition pro2 = Flags(false, false, true, true);
const Edition pro = Flags(false, false, true, false);
const Edition plain = Flags(false, true, false, false);
// Plus likewise comes with Plain. For kind 5 this pair gives Rendax V2, while Plain alone, with
// the Express description, gives Rendax-Express.
const Edition plus = Flags(true, true, false, false);

// Kinds 1 to 4 are run without edition flags and give a V1 board; kinds 5 and 7 take their board
// name from the edition. The last argument turns the row's name into the test's name, so it must
// be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Identification,
    ::testing::Values(
        IdCase{"NoNim", 0, pro2, "Rendax_Pro_TS2 A", "No NIM detected", "NO NIM", std::nullopt, "No NIM detected", "",
               std::nullopt, std::nullopt},
        IdCase{"Kind1", 1, none, "USB <-> NIM tuner A", "Sharp or Samsung NIM detected", "SHARP/Samsung", "Rendax V1",
               "  Rendax with NIM Sharp or Samsung detected  ", "Rendax", std::nullopt, std::nullopt, true},
        IdCase{"Kind4LikeKind1", 4, none, "USB <-> NIM tuner A", "Sharp or Samsung NIM detected", "SHARP/Samsung",
               "Rendax V1", "  Rendax with NIM Sharp or Samsung detected  ", "Rendax", std::nullopt, std::nullopt, true},
        IdCase{"Kind2", 2, none, "USB <-> NIM tuner A", "Serit NIM detected", "SERIT SP2246", "Rendax V1",
               "  Rendax with NIM Serit SP2246 detected  ", "Rendax", std::nullopt, std::nullopt, true},
        IdCase{"Kind3", 3, none, "USB <-> NIM tuner A", "Eardatek NIM detected", "EARDATEK", "Rendax V1",
               "     Rendax with NIM  Eardatek detected  ", "Rendax", std::nullopt, std::nullopt, true},
        IdCase{"Kind5Pro2", 5, pro2, "Rendax_Pro_TS2 A", "Serit FTS-43xx NIM detected", "Serit FTS-43xx",
               "RendaxPro V2", "  Rendax-Pro with NIM Serit FTS-433x detected  ", "RendaxPro", true, std::nullopt},
        IdCase{"Kind5Pro", 5, pro, "Rendax_Pro_TS2 A", "Serit FTS-43xx NIM detected", "Serit FTS-43xx",
               "RendaxPro V1", "  Rendax-Pro with NIM Serit FTS-433x detected  ", "RendaxPro", true, std::nullopt},
        IdCase{"Kind5Express", 5, plain, "Rendax-Express B", "Serit FTS-43xx NIM detected", "Serit FTS-43xx",
               "Rendax-Express", "  Rendax-Express with NIM Serit FTS-4334 detected  ", "Rendax", false, false,
               false, true},
        IdCase{"Kind5Plus", 5, plus, "Rendax A", "Serit FTS-43xx NIM detected", "Serit FTS-43xx", "Rendax V2",
               "  Rendax with NIM Serit FTS-433x detected  ", "Rendax", false, std::nullopt},
        IdCase{"Kind7Pro2", 7, pro2, "Rendax_Pro_TS2 A", "Serit FTS4339 NIM detected", "FTS-4339", "RendaxPro V2",
               "  Rendax-Pro V2 with NIM Serit FTS-4339 detected  ", "RendaxPro", true, std::nullopt},
        IdCase{"Kind7Pro", 7, pro, "Rendax_Pro_TS2 A", "Serit FTS4339 NIM detected", "FTS-4339", "RendaxPro V1",
               "  Rendax-Pro V1 with NIM Serit FTS-4339 detected  ", "RendaxPro", true, std::nullopt},
        IdCase{"Kind7Plain", 7, plain, "Rendax A", "Serit FTS4339 NIM detected", "FTS-4339", "Rendax V2",
               "  Rendax with NIM Serit FTS-4339 detected  ", "RendaxPro", std::nullopt, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

// Kind 5 is refused when no edition flag is set, and also when Pro2 is set without Pro. Kind 7 is
// accepted without flags, so the check belongs to kind 5 and not to dual editions in general.
TEST(IdentificationOfTheDualChip, NeedsAKnownEdition)
{
    EXPECT_TRUE(app::IdentifyNim(5, none, "USB <-> NIM tuner A").incompatible);
    EXPECT_TRUE(app::IdentifyNim(5, Flags(false, false, false, true), "Rendax_Pro_TS2 A").incompatible);
    EXPECT_FALSE(app::IdentifyNim(7, none, "USB <-> NIM tuner A").incompatible);
}

// With no module the hint is its first line alone. A known module adds the schematic address for
// its board family and the loading line.
TEST(HintText, KnownModulesAddTheSchematicAndLoadingLines)
{
    EXPECT_EQ(app::HintText(app::IdentifyNim(0, none, "")), "No NIM detected");
    // The line breaks are LF followed by CR, in that order, and the blanks around the texts count
    // too, as the whole string is compared.
    EXPECT_EQ(app::HintText(app::IdentifyNim(7, pro2, "Rendax_Pro_TS2 A")),
              std::string("  Rendax-Pro V2 with NIM Serit FTS-4339 detected  \n\r   (RendaxPro schematic: ") +
                  app::SchematicAddress + ")\n\r\n\r   Please Wait 5 sec, Ondrel V0.9 is loading... ");
}

} // namespace
} // namespace ondrel::testing
