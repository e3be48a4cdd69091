#include "library/TreeFind.h"

#include <QListView>
#include <QTreeWidget>
#include <algorithm>
#include <iterator>
#include <utility>

#include "library/SongNode.h"
#include "platform/base/Parallel.h"

namespace {

// Appends text folded: most captions are plain ASCII, lowered in place; the
// rest are decomposed (also compatibility forms: a ligature is its letters),
// stripped of their combining marks and case folded.
void AppendFolded(QString &out, QStringView text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (ascii) {
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char16_t *to = reinterpret_cast<char16_t *>(out.data()) + at;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const char16_t c = text[i].unicode();
      to[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
    }
    return;
  }
  const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
  QString bare;
  bare.reserve(decomposed.size());
  for (const QChar c : decomposed)
    if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_SpacingCombining &&
        c.category() != QChar::Mark_Enclosing)
      bare += c;
  // Letters that are not a letter and its accent, written as their
  // letters by those who type without them.
  static const std::pair<char16_t, const char16_t *> kSpelled[] = {
      {u'œ', u"oe"}, {u'æ', u"ae"}, {u'ø', u"o"}, {u'ł', u"l"}, {u'đ', u"d"}, {u'ð', u"d"}, {u'þ', u"th"}, {u'ı', u"i"}};
  for (const QChar c : bare.toCaseFolded()) {
    const auto *spelled = std::find_if(std::begin(kSpelled), std::end(kSpelled),
                                       [c](const auto &s) { return s.first == c.unicode(); });
    if (spelled != std::end(kSpelled))
      out += QString::fromUtf16(spelled->second);
    else
      out += c;
  }
}

// Words of one query: at most this many, one bit each.
constexpr int kMaxWords = 64;

} // namespace

QString FoldForFind(const QString &text) {
  QString out;
  AppendFolded(out, text);
  return out;
}

void TTreeFind::Clear() {
  artists_.clear();
  albums_.clear();
  songs_.clear();
  text_.clear();
  lastWords_.clear();
  matched_.clear();
  rows_.clear();
}

void TTreeFind::Index(const QTreeWidget *tree) {
  Clear();
  // The nodes in the tree's order, on this thread; their texts folded on
  // several cores, each part into a text of its own, joined after.
  QString groups;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem *artist = tree->topLevelItem(i);
    const int a = int(artists_.size());
    artists_.push_back({artist, -1, groups.size(), 0});
    AppendFolded(groups, artist->text(0));
    artists_.back().length = groups.size() - artists_.back().text;
    for (int j = 0; j < artist->childCount(); ++j) {
      QTreeWidgetItem *album = artist->child(j);
      const int b = int(albums_.size());
      albums_.push_back({album, a, groups.size(), 0});
      AppendFolded(groups, album->text(0));
      albums_.back().length = groups.size() - albums_.back().text;
      for (int k = 0; k < album->childCount(); ++k)
        songs_.push_back({album->child(k), b, 0, 0});
    }
  }
  const qsizetype n = qsizetype(songs_.size());
  const int parts = ParallelParts(n, 20000);
  std::vector<QString> texts(static_cast<size_t>(parts));
  ParallelFor(parts, [&](int p) {
    QString &mine = texts[size_t(p)];
    for (qsizetype k = PartBegin(n, p, parts), e = PartBegin(n, p + 1, parts); k < e; ++k) {
      TSong &s = songs_[size_t(k)];
      s.text = mine.size();
      if (s.node->type() == TSongNode::NodeType) {
        const auto *node = static_cast<const TSongNode *>(s.node);
        AppendFolded(mine, node->Title);
        if (!node->Artist.isEmpty()) {
          mine += u'\n'; // no word holds it: nothing matches across the two
          AppendFolded(mine, node->Artist);
        }
      } else {
        AppendFolded(mine, s.node->text(0));
      }
      s.length = mine.size() - s.text;
    }
  });
  qsizetype size = groups.size();
  for (const QString &t : texts)
    size += t.size();
  text_.reserve(size);
  text_ += groups;
  for (int p = 0; p < parts; ++p) {
    const qsizetype base = text_.size();
    for (qsizetype k = PartBegin(n, p, parts), e = PartBegin(n, p + 1, parts); k < e; ++k)
      songs_[size_t(k)].text += base;
    text_ += texts[size_t(p)];
    QString().swap(texts[size_t(p)]);
  }
}

const std::vector<TTreeFind::TRow> &TTreeFind::Filter(const QString &query) {
  QStringList words = FoldForFind(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (words.size() > kMaxWords)
    words.resize(kMaxWords);
  bool narrowing = !lastWords_.isEmpty() && words.size() >= lastWords_.size();
  for (qsizetype i = 0; narrowing && i < lastWords_.size(); ++i)
    narrowing = words[i].contains(lastWords_[i]);
  lastWords_ = words;
  if (words.isEmpty()) {
    matched_.clear();
    rows_.clear();
    return rows_;
  }
  const quint64 all = words.size() == 64 ? ~quint64(0) : (quint64(1) << words.size()) - 1;
  // The words each artist and album caption holds, once for all its songs.
  const auto wordsIn = [&](QStringView text) {
    quint64 m = 0;
    for (qsizetype w = 0; w < words.size(); ++w)
      if (text.contains(words[w]))
        m |= quint64(1) << w;
    return m;
  };
  std::vector<quint64> artistHas(artists_.size()), albumHas(albums_.size());
  for (size_t a = 0; a < artists_.size(); ++a)
    artistHas[a] = wordsIn(Text(artists_[a].text, artists_[a].length));
  for (size_t b = 0; b < albums_.size(); ++b)
    albumHas[b] = artistHas[size_t(albums_[b].parent)] | wordsIn(Text(albums_[b].text, albums_[b].length));

  std::vector<int> candidates;
  if (narrowing) {
    candidates.swap(matched_);
  } else {
    candidates.resize(songs_.size());
    for (size_t k = 0; k < songs_.size(); ++k)
      candidates[k] = int(k);
  }
  const qsizetype n = qsizetype(candidates.size());
  const int parts = ParallelParts(n, 50000);
  std::vector<std::vector<int>> found(static_cast<size_t>(parts));
  ParallelFor(parts, [&](int p) {
    std::vector<int> &mine = found[size_t(p)];
    for (qsizetype k = PartBegin(n, p, parts), e = PartBegin(n, p + 1, parts); k < e; ++k) {
      const TSong &s = songs_[size_t(candidates[size_t(k)])];
      quint64 m = albumHas[size_t(s.album)];
      const QStringView text = Text(s.text, s.length);
      for (qsizetype w = 0; w < words.size() && m != all; ++w)
        if (!(m >> w & 1) && text.contains(words[w]))
          m |= quint64(1) << w;
      if (m == all)
        mine.push_back(candidates[size_t(k)]);
    }
  });
  matched_.clear();
  for (const std::vector<int> &part : found)
    matched_.insert(matched_.end(), part.begin(), part.end());
  MakeRows(matched_);
  return rows_;
}

void TTreeFind::MakeRows(const std::vector<int> &matched) {
  rows_.clear();
  rows_.reserve(matched.size() + matched.size() / 4 + 2);
  int artist = -1, album = -1;
  for (int k : matched) {
    const TSong &s = songs_[size_t(k)];
    if (s.album != album) {
      album = s.album;
      if (albums_[size_t(album)].parent != artist) {
        artist = albums_[size_t(album)].parent;
        rows_.push_back({artists_[size_t(artist)].node, 0});
      }
      rows_.push_back({albums_[size_t(album)].node, 1});
    }
    rows_.push_back({s.node, 2});
  }
}

void SetUpFindList(QListView *view) {
  view->setUniformItemSizes(true);
  view->setLayoutMode(QListView::Batched);
  view->setBatchSize(5000);
}

void TTreeFindModel::Show(const std::vector<TTreeFind::TRow> *rows) {
  beginResetModel();
  rows_ = rows;
  endResetModel();
}

QTreeWidgetItem *TTreeFindModel::Node(const QModelIndex &index) const {
  if (!rows_ || !index.isValid() || index.row() >= int(rows_->size()))
    return nullptr;
  return (*rows_)[size_t(index.row())].node;
}

int TTreeFindModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() || !rows_ ? 0 : int(rows_->size());
}

QVariant TTreeFindModel::data(const QModelIndex &index, int role) const {
  const QTreeWidgetItem *node = Node(index);
  if (!node)
    return QVariant();
  if (role == Qt::DisplayRole)
    return node->text(0);
  if (role == Qt::UserRole)
    return (*rows_)[size_t(index.row())].level;
  return QVariant();
}
