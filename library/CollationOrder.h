#pragma once
// Sorting many names by the tree's comparison at once.
#include <QCollatorSortKey>
#include <QString>
#include <optional>
#include <vector>

// The order of names by the tree's comparison (ties by their index), or
// ignoring case only; made on several cores with collation keys.
class TCollationOrder {
public:
  TCollationOrder(const std::vector<QString> &names, bool caseLast);
  const std::vector<int> &Order() const { return order_; }
  // Names a and b are the same name but for letter case.
  bool SameIgnoringCase(int a, int b) const;
  // CollateKeyNoCase of name i.
  const QCollatorSortKey &Key(int i) const { return *keys_[size_t(i)]; }

private:
  const std::vector<QString> &names_;
  std::vector<std::optional<QCollatorSortKey>> keys_;
  std::vector<int> order_;
};
