#include "syzygy/material_names.h"

namespace velsun {

std::vector<std::string> tbMaterialNames()
{
    const char letters[] = "QRBNP";  // strongest first
    std::vector<std::string> names;
    auto add = [&](std::initializer_list<int> white, std::initializer_list<int> black) {
        std::string name = "K";
        for (int i : white)
            name += letters[i];
        name += "vK";
        for (int i : black)
            name += letters[i];
        names.push_back(name);
    };
    for (int i = 0; i < 5; ++i)
        add({i}, {});
    for (int i = 0; i < 5; ++i)
        for (int j = i; j < 5; ++j)
            add({i}, {j});
    for (int i = 0; i < 5; ++i)
        for (int j = i; j < 5; ++j)
            add({i, j}, {});
    for (int i = 0; i < 5; ++i)
        for (int j = i; j < 5; ++j)
            for (int k = 0; k < 5; ++k)
                add({i, j}, {k});
    for (int i = 0; i < 5; ++i)
        for (int j = i; j < 5; ++j)
            for (int k = j; k < 5; ++k)
                add({i, j, k}, {});
    for (int i = 0; i < 5; ++i)
        for (int j = i; j < 5; ++j)
            for (int k = i; k < 5; ++k)
                for (int l = (i == k) ? j : k; l < 5; ++l)
                    add({i, j}, {k, l});
    for (int i = 0; i < 5; ++i)
        for (int j = i; j < 5; ++j)
            for (int k = j; k < 5; ++k)
                for (int l = 0; l < 5; ++l)
                    add({i, j, k}, {l});
    for (int i = 0; i < 5; ++i)
        for (int j = i; j < 5; ++j)
            for (int k = j; k < 5; ++k)
                for (int l = k; l < 5; ++l)
                    add({i, j, k, l}, {});
    return names;
}

} // namespace velsun
