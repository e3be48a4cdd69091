#include "library/ListStore.h"

#include <QFile>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "library/ListStoreText.h"
#include "platform/base/Parallel.h"
#include "platform/base/SafeFile.h"

using ListStoreText::Fail;

namespace {

// One section in the written form, appended to out.
void PutSection(QByteArray &out, const TListSection &s) {
  // Copied as ASCII in one pass over the text; encoded again in the rare
  // case that it was not.
  auto put = [&out](const QString &t) {
    const char16_t *d = reinterpret_cast<const char16_t *>(t.constData());
    const qsizetype n = t.size(), at = out.size();
    out.resize(at + n);
    char *w = out.data() + at;
    char16_t seen = 0;
    for (qsizetype i = 0; i < n; ++i) {
      seen |= d[i];
      w[i] = char(d[i]);
    }
    if (seen >= 0x80) {
      out.resize(at);
      out += t.toUtf8();
    }
  };
  out += '[';
  put(s.name);
  out += "]\r\n";
  for (const TListLine &l : s.lines) {
    if (l.name) {
      put(*l.name);
      out += '=';
    }
    put(*l.value);
    out += "\r\n";
  }
  out += "\r\n";
}

constexpr size_t kSectionsPerPiece = 4000;

// The written form of a batch of pieces from section from on, a piece a core.
std::vector<QByteArray> MakePieces(const std::vector<const TListSection *> &all, size_t from) {
  const size_t piece = size_t(ParallelGrain(kSectionsPerPiece));
  const int parts = ParallelParts(qsizetype(all.size() - from), qsizetype(kSectionsPerPiece));
  std::vector<QByteArray> batch(static_cast<size_t>(parts));
  ParallelFor(parts, [&](int i) {
    const size_t b = from + size_t(i) * piece, e = std::min(b + piece, all.size());
    qsizetype size = 0;
    for (size_t k = b; k < e; ++k) {
      size += all[k]->name.size() + 6;
      for (const TListLine &l : all[k]->lines)
        size += (l.name ? l.name->size() : 0) + l.value->size() + 3;
    }
    QByteArray &out = batch[size_t(i)];
    out.reserve(size + size / 8);
    for (size_t k = b; k < e; ++k)
      PutSection(out, *all[k]);
  });
  return batch;
}

} // namespace

std::function<QByteArray()> TListStore::Pieces() const {
  // A batch of pieces at a time, so that the written form is never whole in
  // memory; the next batch is made while the pieces of one are taken.
  struct TState {
    explicit TState(const std::vector<const TListSection *> &sections) : all(sections) {}
    const std::vector<const TListSection *> &all;
    size_t next = 0; // the first section after the batch being made
    TBackground<std::vector<QByteArray>> making;
    std::vector<QByteArray> batch;
    size_t taken = 0;
    void StartNext() {
      if (next >= all.size())
        return;
      auto batch = [this, from = next] { return MakePieces(all, from); };
      making = InForkedChild() ? TBackground<std::vector<QByteArray>>::Later(batch)
                               : TBackground<std::vector<QByteArray>>(batch);
      next = std::min(next + size_t(ParallelParts(qsizetype(all.size() - next), qsizetype(kSectionsPerPiece))) *
                                 size_t(ParallelGrain(kSectionsPerPiece)),
                      all.size());
    }
  };
  auto st = std::make_shared<TState>(order_);
  st->StartNext();
  return [st]() -> QByteArray {
    if (st->taken == st->batch.size()) {
      if (!st->making.Valid())
        return QByteArray();
      st->batch = st->making.Get();
      st->taken = 0;
      st->StartNext();
    }
    return std::move(st->batch[st->taken++]);
  };
}

QByteArray TListStore::ToBytes() const {
  QByteArray out;
  const std::function<QByteArray()> next = Pieces();
  for (QByteArray piece = next(); !piece.isNull(); piece = next())
    out += piece;
  return out;
}


void TListStore::Save() {
  if (!refused_.isEmpty())
    Fail("Cannot save the library file", fileName_, refusal_);
  if (!damagedOriginal_.isNull()) {
    // The rewrite keeps only what the rules could read; the original bytes
    // stay beside it, under a name that overwrites no earlier copy.
    QString keep = fileName_ + ".bak";
    for (int n = 2; QFile::exists(keep); ++n)
      keep = fileName_ + ".bak" + QString::number(n);
    QString why;
    if (!ReplaceFileAtomically(keep, damagedOriginal_, &why))
      Fail("Cannot save the library file", keep, why);
    damagedOriginal_.clear();
  }
  QString why;
  if (!ReplaceFileAtomically(fileName_, Pieces(), &why))
    Fail("Cannot save the library file", fileName_, why);
}

namespace {
struct TAbandoned {};
} // namespace

struct TListStore::TEarlySave::TImpl {
  explicit TImpl(TListStore &s) : store(s) {}
  TListStore &store;
  std::vector<const TListSection *> before, appended;
  bool plain = false; // the file is one that Save itself must handle
  std::mutex m;
  std::condition_variable changed;
  bool go = false, abandon = false;
  bool synced = false; // the pause for the disk taken
  TBackground<void> writer; // valid from its start until it is joined
  bool written = false;
  QString why;
  std::exception_ptr failure;

  // The written form of before, then, once Finish gives them, of appended.
  QByteArray Next(const std::vector<const TListSection *> *&all, size_t &at, std::vector<QByteArray> &batch,
                  size_t &taken) {
    for (;;) {
      if (taken < batch.size())
        return std::move(batch[taken++]);
      if (at < all->size()) {
        batch = MakePieces(*all, at);
        taken = 0;
        at = std::min(at + batch.size() * size_t(ParallelGrain(kSectionsPerPiece)), all->size());
        continue;
      }
      if (all == &appended)
        return QByteArray();
      std::unique_lock<std::mutex> lock(m);
      if (!go && !abandon && !synced) {
        // The old library is written well before the import ends: it goes to
        // disk now rather than with the new songs.
        synced = true;
        return QByteArray("");
      }
      changed.wait(lock, [this] { return go || abandon; });
      if (abandon)
        throw TAbandoned(); // the unfinished file goes, and the old one stays
      all = &appended;
      at = 0;
    }
  }
};

TListStore::TEarlySave::TEarlySave(TListStore &store) : impl_(std::make_unique<TImpl>(store)) {
  TImpl &d = *impl_;
  d.plain = !store.refused_.isEmpty() || !store.damagedOriginal_.isNull() || InForkedChild();
  if (d.plain)
    return;
  d.before = store.order_;
  d.writer = TBackground<void>([&d] {
    const std::vector<const TListSection *> *all = &d.before;
    size_t at = 0, taken = 0;
    std::vector<QByteArray> batch;
    try {
      d.written = ReplaceFileAtomically(
          d.store.fileName_, [&] { return d.Next(all, at, batch, taken); }, &d.why);
    } catch (const TAbandoned &) {
    } catch (...) {
      d.failure = std::current_exception();
    }
  });
}

TListStore::TEarlySave::~TEarlySave() { Abandon(); }

void TListStore::TEarlySave::Abandon() {
  if (!impl_->writer.Valid())
    return;
  {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->abandon = true;
  }
  impl_->changed.notify_all();
  impl_->writer.Get();
}

void TListStore::TEarlySave::Stop() {
  Abandon();
  impl_->plain = true;
}

void TListStore::TEarlySave::Finish() {
  TImpl &d = *impl_;
  const std::vector<const TListSection *> &now = d.store.order_;
  // Anything but sections appended after those written: saved as a whole.
  if (!d.plain && (now.size() < d.before.size() || !std::equal(d.before.begin(), d.before.end(), now.begin())))
    Stop();
  if (d.plain) {
    d.store.Save();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(d.m);
    d.appended.assign(now.begin() + qsizetype(d.before.size()), now.end());
    d.go = true;
  }
  d.changed.notify_all();
  d.writer.Get();
  if (d.failure)
    std::rethrow_exception(d.failure);
  if (!d.written)
    Fail("Cannot save the library file", d.store.fileName_, d.why);
}
