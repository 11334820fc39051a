/*
 * Maps check box names of the form class__word to bits of a group's rights mask and to the kind
 * and action of a rights check. One table of action words, searched ignoring case, stands behind
 * ActionBit, SplitName and KindAndAction, and MaskOf combines the first two over a window's boxes.
 * Nothing is kept between calls.
 */
#include "RightsBoxes.h"

namespace {

struct ActionWord
{
    const char* word;
    int bit;
    int kind;
    int action;
};

// The bits are distinct powers of two, so they combine without overlap: Insert, Edit and List give
// 1 + 2 + 32 = 35.
constexpr ActionWord kWords[] = {
    {"Insert", 1, 0, 0}, {"Edit", 2, 0, 1},    {"Delete", 4, 0, 2},
    {"Review", 8, 1, 0}, {"System", 16, 2, 0}, {"List", 32, 0, 3},
};

const ActionWord* findWord(const QString& word)
{
    for (const ActionWord& w : kWords) {
        if (word.compare(QLatin1String(w.word), Qt::CaseInsensitive) == 0)
            return &w;
    }
    return nullptr;
}

} // namespace

int RightsBoxes::ActionBit(const QString& actionWord)
{
    const ActionWord* w = findWord(actionWord);
    return w ? w->bit : 0;
}

// For "rotCustomers__Insert" the separator is found at 12, so the class is the first 12 characters
// and the word starts at 14. The first separator decides. The outputs may be null and are written
// only on success.
bool RightsBoxes::SplitName(const QString& boxName, QString* rightClass, QString* actionWord)
{
    const int at = boxName.indexOf(QLatin1String(Separator));
    if (at <= 0)
        return false;
    const QString cls = boxName.left(at);
    const QString word = boxName.mid(at + 2);
    if (!findWord(word))
        return false;
    if (rightClass)
        *rightClass = cls;
    if (actionWord)
        *actionWord = word;
    return true;
}

bool RightsBoxes::KindAndAction(const QString& actionWord, int* kind, int* action)
{
    const ActionWord* w = findWord(actionWord);
    if (!w)
        return false;
    *kind = w->kind;
    *action = w->action;
    return true;
}

// With Insert and List checked and Edit unchecked, the result is 1 | 32 = 33.
int RightsBoxes::MaskOf(const QString& rightClass, const QList<QPair<QString, bool>>& boxes)
{
    int mask = 0;
    for (const auto& [name, checked] : boxes) {
        QString cls;
        QString word;
        if (!checked || !SplitName(name, &cls, &word))
            continue;
        if (cls.compare(rightClass, Qt::CaseInsensitive) == 0)
            mask |= ActionBit(word);
    }
    return mask;
}

bool RightsBoxes::IsShown(Visibility visibility, bool telephonyOn, bool financeLink)
{
    switch (visibility) {
    case Visibility::Shown:
        return true;
    case Visibility::Hidden:
        return false;
    case Visibility::TelephonyOnly:
        return telephonyOn;
    case Visibility::FinanceOnly:
        return financeLink;
    }
    return false;
}

QList<RightsBoxes::List> RightsBoxes::Lists()
{
    return kestrel::RightsOffer::lists();
}

// Classes are told apart by exact spelling here, while MaskOf ignores case.
QStringList RightsBoxes::RightClasses()
{
    QStringList classes;
    for (const List& list : Lists()) {
        for (const Box& box : list.boxes) {
            QString cls;
            if (SplitName(box.name, &cls, nullptr) && !classes.contains(cls))
                classes.append(cls);
        }
    }
    return classes;
}

bool RightsBoxes::IsProtectedGroup(const QString& groupName)
{
    return groupName.trimmed() == protectedGroupName();
}

bool RightsBoxes::IsBuiltInAccount(const QString& userName)
{
    const QString name = userName.trimmed();
    return name == QStringLiteral("系统管理员") || name == QStringLiteral("回收客户");
}
