#include "library/ListStore.h"

#include <algorithm>

#include "platform/base/Parallel.h"

size_t TSectionIndex::SlotOf(const QString &name, size_t hash) const {
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i] && !(slots_[i]->hash == hash && slots_[i]->name == name))
    i = (i + 1) & mask;
  return i;
}

TListSection *TSectionIndex::Find(const QString &name, size_t hash) const {
  return slots_.empty() ? nullptr : slots_[SlotOf(name, hash)];
}

void TSectionIndex::Reserve(size_t sections) {
  size_t size = 16;
  while (size < 2 * sections + 2)
    size *= 2;
  if (size <= slots_.size())
    return;
  std::vector<TListSection *> old(size, nullptr);
  old.swap(slots_);
  for (TListSection *s : old)
    if (s)
      slots_[SlotOf(s->name, s->hash)] = s;
}

TListSection *TSectionIndex::Replace(TListSection *s) {
  Reserve(used_ + 1);
  TListSection *&slot = slots_[SlotOf(s->name, s->hash)];
  TListSection *was = slot;
  if (!was)
    ++used_;
  slot = s;
  return was;
}

void TSectionIndex::Remove(const TListSection *s) {
  if (slots_.empty())
    return;
  const size_t mask = slots_.size() - 1;
  size_t hole = SlotOf(s->name, s->hash);
  if (!slots_[hole])
    return;
  slots_[hole] = nullptr;
  --used_;
  // Later entries of the run move up into the hole when their probe started
  // at or before it, so that no lookup stops short of them.
  for (size_t i = (hole + 1) & mask; slots_[i]; i = (i + 1) & mask) {
    const size_t home = slots_[i]->hash & mask;
    if (((i - home) & mask) >= ((i - hole) & mask)) {
      slots_[hole] = slots_[i];
      slots_[i] = nullptr;
      hole = i;
    }
  }
}

void TSectionIndex::Fill(const std::vector<TListSection *> &sections) {
  Reserve(sections.size());
  const size_t mask = slots_.size() - 1;
  const qsizetype n = qsizetype(sections.size());
  const int parts = ParallelParts(n, 20000);
  // A path met again goes aside: which of its sections took the place first
  // depends on the threads, so its chain is made afterwards in store order.
  std::vector<std::vector<TListSection *>> again(static_cast<size_t>(parts));
  ParallelFor(parts, [&](int part) {
    for (qsizetype k = PartBegin(n, part, parts), e = PartBegin(n, part + 1, parts); k < e; ++k) {
      TListSection *s = sections[size_t(k)];
      for (size_t i = s->hash & mask;; i = (i + 1) & mask) {
        std::atomic_ref<TListSection *> slot(slots_[i]);
        TListSection *held = slot.load(std::memory_order_acquire);
        if (!held && slot.compare_exchange_strong(held, s, std::memory_order_acq_rel))
          break;
        // Taken, also by another thread just now (held then says by whom).
        if (held->hash == s->hash && held->name == s->name) {
          again[size_t(part)].push_back(s);
          break;
        }
      }
    }
  });
  size_t repeated = 0;
  QHash<size_t, std::vector<TListSection *>> chains; // by slot
  for (const std::vector<TListSection *> &part : again)
    for (TListSection *s : part) {
      chains[SlotOf(s->name, s->hash)].push_back(s);
      ++repeated;
    }
  used_ = sections.size() - repeated;
  for (auto it = chains.begin(); it != chains.end(); ++it) {
    std::vector<TListSection *> &chain = it.value();
    chain.push_back(slots_[it.key()]);
    std::sort(chain.begin(), chain.end(), [](const TListSection *a, const TListSection *b) { return a->seq < b->seq; });
    for (size_t k = 1; k < chain.size(); ++k) {
      chain[k]->prevSame = chain[k - 1];
      chain[k - 1]->nextSame = chain[k];
    }
    slots_[it.key()] = chain.back();
  }
}

void TSectionIndex::Clear() {
  std::vector<TListSection *>().swap(slots_);
  used_ = 0;
}

void TSectionIndex::Swap(TSectionIndex &o) noexcept {
  slots_.swap(o.slots_);
  std::swap(used_, o.used_);
}
