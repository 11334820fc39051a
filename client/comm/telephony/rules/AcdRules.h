#pragma once

#include <QString>

// The checks of the ACD group and extension editors, each giving the message of the first
// failure or empty; duplicates is how many other rows the server holds with that value.
namespace AcdRules {

// A group: a name, held by no other group. label is the text of the name's label.
QString CheckGroup(const QString& name, const QString& label, int duplicates);

// An extension: a number, a group chosen, and the number in no group yet (this row aside).
QString CheckExtension(const QString& phone, const QString& groupText, const QString& phoneCaption,
                       const QString& groupCaption, const QString& phoneLabel, int duplicates);

// "请先选择具体的" + the table's caption, for group items run on the tree's root.
QString ChooseGroupText(const QString& tableCaption);

} // namespace AcdRules
