// The eight digits of the register page and the byte they should show.
#pragma once

#include <ReadWritePage.h>

#include <string>

// The digits from left to right, as the page shows them.
inline std::string Digits(const ReadWritePage& page) {
    std::string s;
    for (int b = 7; b >= 0; --b) s += page.bit(b)->Caption().toStdString();
    return s;
}

// v in eight binary digits, the highest bit first.
inline std::string Binary(int v) {
    std::string s;
    for (int b = 7; b >= 0; --b) s += (v >> b) & 1 ? '1' : '0';
    return s;
}
