#include "measurement_anchors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>

namespace ondrel::sim {

namespace {

// The receiver's AGC1 calibration: thresholds of its tables, one per 1 dB (tenths: first + 10 x index);
// as stored, with their few rows out of order.
struct Agc1Table {
    int firstLevel;
    std::span<const uint16_t> thresholds;
};

constexpr uint16_t agc1Stv6110[] = {50500, 50430, 50370, 50270, 50155, 49980, 49773, 49550, 49275, 49005, 48718,
    48416, 48125, 47807, 47490, 47175, 46850, 46522, 46208, 45870, 45560, 45215, 44880, 44558, 44220, 43875, 43550,
    43160, 42815, 42450, 42112, 41760, 41395, 41000, 40650, 40256, 49880, 49485, 39080, 38654, 38210, 37820, 37430,
    36960, 36500, 36016, 35503, 35046, 34500, 34000, 33394, 32816, 32244, 31540, 30950, 30150, 29375, 28370, 27230,
    25960, 25560, 22190, 20500, 18680, 16500, 13030, 3220, 0};
constexpr uint16_t agc1Stb6100[] = {50500, 49950, 49400, 48850, 48300, 47800, 47360, 47000, 46720, 46319, 46016,
    45535, 45234, 44816, 44464, 43963, 43503, 42992, 42386, 41873, 41312, 40790, 40079, 39421, 38845, 38190, 37624,
    37135, 36656, 36255, 35824, 35486, 35144, 34816, 34469, 34175, 33856, 33520, 33183, 32878, 32527, 32300, 31900,
    31500, 31392, 31080, 30621, 30168, 29550, 28845, 27977, 27071, 25744, 24113, 22633, 21057, 19764, 18684, 17706,
    16944, 16176, 15383, 14726, 14127, 13467, 12904, 12338, 11746, 11185, 10676, 10103, 9525, 8942, 8186, 0};
constexpr uint16_t agc1Stv6120[] = {47000, 45500, 44900, 44300, 43700, 43100, 42334, 41900, 41714, 41390, 40930,
    40574, 40319, 39968, 39710, 39430, 38115, 38882, 38620, 38332, 38080, 37838, 37575, 37316, 37072, 36832, 36608,
    36395, 36147, 35940, 35728, 35503, 35295, 35135, 34865, 34640, 34417, 34192, 33984, 33744, 33520, 33300, 33038,
    32943, 32700, 32430, 32206, 31952, 31661, 31385, 31111, 30848, 30512, 30175, 29876, 29540, 29120, 28720, 28260,
    27750, 27152, 26596, 25808, 24750, 23708, 22010, 19100, 0};

Agc1Table agc1TableOf(int nimKind)
{
    if (nimKind == 3)
        return {30, agc1Stb6100};
    if (nimKind >= 5)
        return {30, agc1Stv6120};
    return {40, agc1Stv6110};
}

// The receiver's scan: from the first entry on, the first whose threshold is at most the reading.
size_t scanAgc1(const Agc1Table& t, uint16_t raw)
{
    for (size_t i = 0; i < t.thresholds.size(); ++i)
        if (t.thresholds[i] <= raw)
            return i;
    return t.thresholds.size() - 1;
}

// Points of the receiver's C/N tables, one per dB where they are dense (tenths of dB: threshold).
struct CnAnchor {
    int cn;
    int threshold;
};
constexpr CnAnchor cnDvbS[] = {{0, 8917}, {10, 8667}, {20, 8355}, {30, 7979}, {40, 7530}, {50, 7026}, {60, 6514},
    {70, 5965}, {80, 5424}, {90, 4902}, {100, 4417}, {110, 3968}, {120, 3558}, {130, 3185}, {140, 2850}, {150, 2550},
    {160, 2283}, {170, 2042}, {180, 1827}, {190, 1636}, {200, 1466}, {220, 1181}, {240, 960}, {260, 792}, {280, 665},
    {300, 573}, {320, 507}, {340, 460}, {350, 442}, {360, 398}, {380, 381}, {400, 377}};
constexpr CnAnchor cnDvbS2[] = {{-30, 13348}, {-20, 12640}, {-10, 11883}, {0, 11101}, {10, 10339}, {20, 9552},
    {30, 8799}, {40, 8062}, {50, 7353}, {60, 6684}, {70, 6036}, {80, 5437}, {90, 4902}, {100, 4408}, {110, 3961},
    {120, 3558}, {130, 3191}, {140, 2862}, {150, 2565}, {160, 2300}, {170, 2058}, {180, 1849}, {190, 1663},
    {200, 1495}, {220, 1222}, {240, 1011}, {260, 853}, {280, 734}, {300, 650}, {320, 593}, {340, 498}, {350, 484},
    {360, 481}};
constexpr CnAnchor cnDvbS2Ref87[] = {{-30, 11694}, {-20, 11088}, {-10, 10440}, {0, 9770}, {10, 9119}, {20, 8445},
    {30, 7801}, {40, 7170}, {50, 6563}, {60, 5991}, {70, 5436}, {80, 4923}, {90, 4465}, {100, 4043}, {110, 3660},
    {120, 3315}, {130, 3001}, {140, 2719}, {150, 2465}, {160, 2238}, {170, 2031}, {180, 1852}, {190, 1693},
    {200, 1550}, {220, 1316}, {240, 1135}, {260, 1000}, {280, 898}, {300, 826}, {320, 778}, {340, 742}, {350, 696},
    {360, 678}, {370, 652}};
constexpr CnAnchor cnDvbSStv0910[] = {{0, 9242}, {10, 8950}, {20, 8566}, {30, 8146}, {40, 7666}, {50, 7136},
    {60, 6576}, {70, 6048}, {80, 5493}, {90, 4959}, {100, 4467}, {110, 4013}, {120, 3598}, {130, 3225}, {140, 2889},
    {150, 2587}, {160, 2318}, {170, 2077}, {180, 1862}, {190, 1670}, {200, 1499}, {220, 1213}, {240, 992}, {260, 826},
    {280, 702}, {300, 613}, {320, 550}, {350, 490}, {400, 445}, {500, 426}, {510, 425}};
constexpr CnAnchor cnDvbS2Stv0910[] = {{-30, 13950}, {-20, 13150}, {-10, 12345}, {0, 11520}, {10, 10630},
    {20, 9790}, {30, 8970}, {40, 8180}, {50, 7430}, {60, 6720}, {70, 6060}, {80, 5480}, {90, 4930}, {100, 4425},
    {110, 3980}, {120, 3570}, {130, 3140}, {140, 2820}, {150, 2535}, {160, 2270}, {170, 2035}, {180, 1825},
    {190, 1650}, {200, 1485}, {220, 1212}, {240, 1000}, {260, 836}, {280, 718}, {300, 635}, {320, 575}, {350, 517},
    {400, 480}, {500, 464}, {510, 463}};

struct CnTable {
    std::span<const CnAnchor> anchors;
    int fineStep; // the receiver's table step below 15 dB (tenths); 1 dB above
};

CnTable cnTableOf(NoiseTable t)
{
    switch (t) {
    case NoiseTable::DvbS: return {cnDvbS, 5};
    case NoiseTable::DvbS2: return {cnDvbS2, 5};
    case NoiseTable::DvbS2Ref87: return {cnDvbS2Ref87, 5};
    case NoiseTable::DvbSStv0910: return {cnDvbSStv0910, 1};
    case NoiseTable::DvbS2Stv0910: return {cnDvbS2Stv0910, 1};
    }
    return {cnDvbS2, 5};
}

// The threshold at `cn` (tenths, fractional), linear between anchors, held at the ends.
double interpolate(std::span<const CnAnchor> a, double cn)
{
    if (cn <= a.front().cn)
        return a.front().threshold;
    for (size_t i = 1; i < a.size(); ++i)
        if (cn <= a[i].cn) {
            const double f = (cn - a[i - 1].cn) / (a[i].cn - a[i - 1].cn);
            return a[i - 1].threshold + f * (a[i].threshold - a[i - 1].threshold);
        }
    return a.back().threshold;
}

// Round half to even, as the receiver rounds.
double roundEven(double v) { return std::nearbyint(v); }

} // namespace

int RfDisplayCorrection(int nimKind)
{
    switch (nimKind) {
    case 3: return -13;
    case 5: return -9;
    case 6: return 1;
    case 7: return 11;
    default: return -8;
    }
}

int Agc1LastLevel(int nimKind)
{
    const Agc1Table t = agc1TableOf(nimKind);
    return t.firstLevel + 10 * static_cast<int>(t.thresholds.size() - 1);
}

std::optional<uint16_t> Agc1IntegratorForLevel(int nimKind, int levelTenths)
{
    const Agc1Table t = agc1TableOf(nimKind);
    if (levelTenths > Agc1LastLevel(nimKind))
        return std::nullopt;
    // A few rows are out of order, so some levels cannot come out of the scan: take the threshold whose
    // scan lands nearest the level asked.
    uint16_t best = t.thresholds.front();
    int bestDistance = -1;
    for (uint16_t raw : t.thresholds) {
        const int level = t.firstLevel + 10 * static_cast<int>(scanAgc1(t, raw));
        const int distance = std::abs(level - levelTenths);
        if (bestDistance < 0 || distance < bestDistance) {
            best = raw;
            bestDistance = distance;
        }
    }
    return best;
}

uint16_t Agc2IntegratorForGain(int nimKind, double symbolRateKs, uint8_t agc2Reference, double masterClockHz,
                               int gainTenths)
{
    // The receiver's conversion: gain = -Round(A x ln(X) - B) with X = k x i (k x (i - offset) on the
    // STB6100 module) between the thresholds lo and hi of the kind; solved here for i.
    const double b = std::max(symbolRateKs, 75.0);
    const double s = std::sqrt(b / 2000);
    const double rb = std::sqrt(b);
    const double r = masterClockHz > 0 ? masterClockHz / (nimKind < 5 ? 120e6 : 135e6) : 1.0;
    const double h = agc2Reference == 56 ? 0.643 : agc2Reference == 211 ? 1.2424 : 1.0;
    const double h3 = agc2Reference == 56 ? 0.65 : agc2Reference == 211 ? 1.3 : 1.0;
    double lo = 0, hi = 0, k = 0, offset = 0, a = 90.715, bConst = 522.06;
    switch (nimKind) {
    case 3:
        lo = b < 147 ? 174 : roundEven(120 / r * b / 1000 * h);
        hi = roundEven(s * 15000 / r * h3);
        offset = 102 * s;
        k = s * (822 / lo) * (43333 / hi) * (h3 / 1.3) * (0.4 / r);
        a = 88.365;
        bConst = 580.83;
        break;
    case 5:
    case 6:
        lo = roundEven(b * 169 / 1000) + 10;
        if (nimKind == 5)
            hi = b >= 250 ? roundEven(rb * 450.36 - 393) : roundEven(rb * 871.68 - 1153);
        else
            hi = b >= 250 ? roundEven(rb * 136.57 - 475) : roundEven(rb * 262.19 - 604);
        k = s * (338 / lo) * ((nimKind == 5 ? 18519 : 5632) / hi);
        break;
    case 7:
        lo = roundEven(b * 169 / 1000);
        hi = roundEven(rb * 130 - 2500);
        k = s * (338 / lo) * (18500 / hi);
        break;
    default: // kinds 1, 2 and 4 (4 shows no gain; it takes kind 1's)
        lo = b == 125 && nimKind != 2 ? 175 : roundEven(150 / r * b / 1000 * h);
        hi = roundEven((nimKind == 2 ? s : 1.0) * 20000 / r * h);
        k = s * (822 / lo) * (43333 / hi) * (h / 1.3) * (0.4 / r);
        a = 91.402;
        bConst = 609.52;
        break;
    }
    if (hi <= lo + 1 || k <= 0)
        return 0xFFFF;
    const double x = std::exp((bConst - gainTenths) / a); // gain = -(A ln X - B)  =>  ln X = (B - gain) / A
    const double i = x / k + offset;
    return static_cast<uint16_t>(std::clamp(std::round(i), lo + 1, std::min(hi - 1, 65535.0)));
}

uint16_t NoiseMeanForCn(NoiseTable table, int cnTenths, uint8_t agc2Reference)
{
    const CnTable t = cnTableOf(table);
    const int step = cnTenths < 150 ? t.fineStep : 10;
    const int floorCn = cnTenths >= 0 ? cnTenths / step * step : -((-cnTenths + step - 1) / step * step);
    double mean = interpolate(t.anchors, floorCn + step / 2.0);
    if (table == NoiseTable::DvbS) {
        // The receiver compares the reading with its thresholds scaled by the AGC2 reference.
        if (agc2Reference == 56)
            mean += 80;
        else if (agc2Reference == 87)
            mean *= 1.35;
        else if (agc2Reference == 211)
            mean = (mean - 375) * 1.25 + 4650;
    }
    return static_cast<uint16_t>(std::clamp(std::round(mean), 0.0, 65535.0));
}

} // namespace ondrel::sim
