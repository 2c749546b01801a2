// What a text shows: the control codes of single-line text (%%d and the like) replaced, and the
// formatting codes of multiline text taken out, leaving its paragraphs.
#pragma once

#include <QString>
#include <QStringList>

QString PlainText(const QString& text);
QStringList PlainMTextParagraphs(const QString& contents);
