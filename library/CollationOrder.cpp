#include "library/CollationOrder.h"

#include <algorithm>

#include "platform/base/Collate.h"
#include "platform/base/Parallel.h"

TCollationOrder::TCollationOrder(const std::vector<QString> &names, bool caseLast) : names_(names) {
  const qsizetype n = qsizetype(names.size());
  keys_.resize(names.size());
  order_.resize(names.size());
  const int parts = ParallelParts(n, 250);
  auto less = [this, caseLast](int a, int b) {
    int c = keys_[size_t(a)]->compare(*keys_[size_t(b)]);
    // Equal keys: the full comparison decides (it also orders what the keys
    // cannot tell apart).
    if (c == 0)
      c = caseLast ? CollateCompare(names_[size_t(a)], names_[size_t(b)])
                   : CollateCompareNoCase(names_[size_t(a)], names_[size_t(b)]);
    return c != 0 ? c < 0 : a < b;
  };
  std::vector<qsizetype> bounds;
  for (int i = 0; i <= parts; ++i)
    bounds.push_back(PartBegin(n, i, parts));
  ParallelFor(parts, [&](int i) {
    for (qsizetype k = bounds[size_t(i)]; k < bounds[size_t(i) + 1]; ++k) {
      keys_[size_t(k)] = CollateKeyNoCase(names[size_t(k)]);
      order_[size_t(k)] = int(k);
    }
    std::sort(order_.begin() + bounds[size_t(i)], order_.begin() + bounds[size_t(i) + 1], less);
  });
  // The sorted parts merged pairwise.
  for (size_t width = 1; width < size_t(parts); width *= 2)
    for (size_t i = 0; i + width < size_t(parts); i += 2 * width)
      std::inplace_merge(order_.begin() + bounds[i], order_.begin() + bounds[i + width],
                         order_.begin() + bounds[std::min(i + 2 * width, size_t(parts))], less);
}

bool TCollationOrder::SameIgnoringCase(int a, int b) const {
  return keys_[size_t(a)]->compare(*keys_[size_t(b)]) == 0 &&
         CollateCompareNoCase(names_[size_t(a)], names_[size_t(b)]) == 0;
}
