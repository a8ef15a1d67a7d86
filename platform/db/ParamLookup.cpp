/*
 * Finds a bound parameter by scanning the list in order, so the first of several equal names wins.
 * A pure ASCII name is compared in place; any other is converted once to a QString and left to
 * Qt's case-insensitive comparison.
 */
#include "platform/db/ParamLookup.h"

namespace db {

namespace {

bool isAscii(const std::string& s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// ASCII names (every name the module writes) by their bits: equal, or the same letter in
// the other case.
bool sameAsciiName(const QString& a, const std::string& b) {
    // The caller has checked that b is ASCII, so its byte count is also its length in UTF-16
    // units.
    if (static_cast<std::size_t>(a.size()) != b.size())
        return false;
    const QChar* chars = a.constData();
    for (std::size_t i = 0; i < b.size(); ++i) {
        const char16_t u = chars[i].unicode();
        const auto c = static_cast<unsigned char>(b[i]);
        if (u == c)
            continue;
        // Setting bit 0x20 folds the case of letters: E (0x45) and e (0x65) both give 0x65. The
        // range test below keeps pairs such as [ and {, which differ in the same bit, unequal.
        const char16_t lower = u | 0x20;
        if (u >= 0x80 || lower < 'a' || lower > 'z' || lower != (c | 0x20))
            return false;
    }
    return true;
}

} // namespace

const BoundParam* findBoundParam(const BoundParams& params, const std::string& name) {
    if (isAscii(name)) {
        for (const BoundParam& p : params)
            if (sameAsciiName(p.name, name))
                return &p;
        return nullptr;
    }
    const QString wanted = QString::fromStdString(name);
    for (const BoundParam& p : params)
        if (p.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

} // namespace db
