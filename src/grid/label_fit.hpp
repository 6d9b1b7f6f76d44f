#pragma once
// Labels in boxes of a fixed width (row numbers, the name box): a label too
// wide for its box is drawn smaller so that all of it shows, down to a
// floor; below that it is clipped at the box's edges.

#include <algorithm>

namespace zellix {

// The smallest share of its size a label is shrunk to.
inline constexpr double least_label_scale = 0.6;

// The size at which a label `width` wide at `size` fits `room`: `size`
// itself when it does, else smaller in proportion, never under
// least_label_scale of it.
inline double label_size_to_fit(double width, double size, double room)
{
    if (!(width > room) || !(room > 0)) {
        return width > room ? size * least_label_scale : size;
    }
    return std::max(size * room / width, size * least_label_scale);
}

} // namespace zellix
