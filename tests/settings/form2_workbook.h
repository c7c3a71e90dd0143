#pragma once

#include <string>

// Settings cells that load Form2 with its designed texts, every range test passing.
inline const std::string kDesignedCells =
    "13!AP15 = \"v9\"\n"
    "14!D13 = 8\n14!D14 = 50\n14!D15 = 50\n14!N12 = 18\n14!N13 = 8\n14!N14 = 5\n"
    "14!N15 = 0.25\n14!H11 = 50\n14!S21 = \"0.2\"\n14!N16 = 52\n14!N17 = 1\n14!I18 = 10\n"
    "14!D16 = 10\n13!AU15 = 50\n13!BE14 = 50\n";
