// The adventure window's sound, music and expression tags.
#include "lib/script/QabExLib_AdventureMessage.h"

#include "lib/script/QabExLib_Adventure.h"
#include "lib/script/QabExLib_Face.h"

namespace tamago {

bool QabExLib_AdventureMessage::hasArguments(int32_t colons) const {
    // checkCount stands on the second letter; the separator follows it, then the arguments.
    size_t at = static_cast<size_t>(checkCount) + 2;
    for (int32_t i = 0; i < colons; ++i) {
        if (at > message.size()) return false;
        const size_t colon = message.find(u':', at);
        if (colon == std::u16string::npos) return false;
        at = colon + 1;
    }
    return true;
}

bool QabExLib_AdventureMessage::checkCustomScript(bool) {
    if (checkingMozi.empty() || checkCount >= static_cast<int32_t>(message.size())) return true;
    const char16_t first = checkingMozi[0];
    const char16_t second = message[static_cast<size_t>(checkCount)];
    const bool live = !nowAnalyze;
    if (first == u'p' && (second == u's' || second == u'b')) {
        // A tag whose ":" never comes is left to the built-in handling, which shows it as text.
        if (!hasArguments(1)) return true;
        checkCount += 2;  // the second letter and the separator
        if (second == u's') {
            const int32_t number = getNextInt();
            if (live) QabExLib_Adventure::playSeNumber(number);
        } else {
            const std::string name = getNextstring();
            if (live) QabExLib_Adventure::playBgmName(name);
        }
        checkingMozi.clear();
        return false;
    }
    if (first == u'f') {
        if (second != u'c') {
            ++checkCount;
            checkingMozi.clear();
            return false;
        }
        if (!hasArguments(3)) return true;
        checkCount += 2;
        const int32_t character = getNextInt();
        const int32_t eye = getNextInt();
        const int32_t mouth = getNextInt();
        if (live && gAd)
            if (QabExLib_Face* f = gAd->face(character)) f->changeFace(eye, mouth);
        checkingMozi.clear();
        return false;
    }
    return true;
}

}  // namespace tamago
