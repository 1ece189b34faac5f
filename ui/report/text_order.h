#pragma once
#include <QString>

// Orders two texts as their UTF-8 bytes compare, unsigned, up to the first difference
// (so case-sensitive, and digits compare as characters): -1, 0 or 1. Works on the UTF-16
// text directly, without converting: UTF-8 byte order is code-point order.
int CompareTextBytes(const QString& a, const QString& b);
