#include "platform/tags/TagMap.h"

#include <QRegularExpression>

namespace SongTags {
namespace {

#define KV_ITUNES "----:com.apple.iTunes:"
const TFieldNames kMap[] = {
    // field                 Vorbis comment       ID3v2                APE                  MP4            INFO
    {TField::Title, "TITLE", "TIT2", "Title", "\xA9nam", "INAM"},
    {TField::Artist, "ARTIST", "TPE1", "Artist", "\xA9" "ART", "IART"},
    {TField::Album, "ALBUM", "TALB", "Album", "\xA9" "alb", "IPRD"},
    {TField::Track, "TRACKNUMBER", "TRCK", "Track", "trkn", "ITRK"},
    {TField::AlbumArtist, "ALBUMARTIST", "TPE2", "Album Artist", "aART", nullptr},
    {TField::TrackTotal, "TRACKTOTAL", "TRCK#2", "Track#2", "trkn#2", nullptr},
    {TField::Disc, "DISCNUMBER", "TPOS", "Disc", "disk", nullptr},
    {TField::DiscTotal, "DISCTOTAL", "TPOS#2", "Disc#2", "disk#2", nullptr},
    {TField::Date, "DATE", "TDRC", "Year", "\xA9" "day", "ICRD"},
    {TField::Genre, "GENRE", "TCON", "Genre", "\xA9gen", "IGNR"},
    {TField::Composer, "COMPOSER", "TCOM", "Composer", "\xA9wrt", nullptr},
    {TField::Comment, "COMMENT", "COMM", "Comment", "\xA9" "cmt", "ICMT"},
    {TField::Lyrics, "LYRICS", "USLT", "Lyrics", "\xA9lyr", nullptr},
    {TField::TrackGain, "REPLAYGAIN_TRACK_GAIN", "TXXX:REPLAYGAIN_TRACK_GAIN", "REPLAYGAIN_TRACK_GAIN",
     KV_ITUNES "replaygain_track_gain", nullptr},
    {TField::TrackPeak, "REPLAYGAIN_TRACK_PEAK", "TXXX:REPLAYGAIN_TRACK_PEAK", "REPLAYGAIN_TRACK_PEAK",
     KV_ITUNES "replaygain_track_peak", nullptr},
    {TField::AlbumGain, "REPLAYGAIN_ALBUM_GAIN", "TXXX:REPLAYGAIN_ALBUM_GAIN", "REPLAYGAIN_ALBUM_GAIN",
     KV_ITUNES "replaygain_album_gain", nullptr},
    {TField::AlbumPeak, "REPLAYGAIN_ALBUM_PEAK", "TXXX:REPLAYGAIN_ALBUM_PEAK", "REPLAYGAIN_ALBUM_PEAK",
     KV_ITUNES "replaygain_album_peak", nullptr},
    {TField::MbTrackId, "MUSICBRAINZ_TRACKID", "UFID:http://musicbrainz.org", "MUSICBRAINZ_TRACKID",
     KV_ITUNES "MusicBrainz Track Id", nullptr},
    {TField::MbReleaseTrackId, "MUSICBRAINZ_RELEASETRACKID", "TXXX:MusicBrainz Release Track Id",
     "MUSICBRAINZ_RELEASETRACKID", KV_ITUNES "MusicBrainz Release Track Id", nullptr},
    {TField::MbAlbumId, "MUSICBRAINZ_ALBUMID", "TXXX:MusicBrainz Album Id", "MUSICBRAINZ_ALBUMID",
     KV_ITUNES "MusicBrainz Album Id", nullptr},
    {TField::MbArtistId, "MUSICBRAINZ_ARTISTID", "TXXX:MusicBrainz Artist Id", "MUSICBRAINZ_ARTISTID",
     KV_ITUNES "MusicBrainz Artist Id", nullptr},
    {TField::MbAlbumArtistId, "MUSICBRAINZ_ALBUMARTISTID", "TXXX:MusicBrainz Album Artist Id",
     "MUSICBRAINZ_ALBUMARTISTID", KV_ITUNES "MusicBrainz Album Artist Id", nullptr},
    {TField::MbReleaseGroupId, "MUSICBRAINZ_RELEASEGROUPID", "TXXX:MusicBrainz Release Group Id",
     "MUSICBRAINZ_RELEASEGROUPID", KV_ITUNES "MusicBrainz Release Group Id", nullptr},
    {TField::MbWorkId, "MUSICBRAINZ_WORKID", "TXXX:MusicBrainz Work Id", "MUSICBRAINZ_WORKID",
     KV_ITUNES "MusicBrainz Work Id", nullptr},
    {TField::MbDiscId, "MUSICBRAINZ_DISCID", "TXXX:MusicBrainz Disc Id", "MUSICBRAINZ_DISCID",
     KV_ITUNES "MusicBrainz Disc Id", nullptr},
    {TField::Isrc, "ISRC", "TSRC", "ISRC", KV_ITUNES "ISRC", nullptr},
    {TField::Compilation, "COMPILATION", "TCMP", "Compilation", "cpil", nullptr},
};
#undef KV_ITUNES

// Other Vorbis comment names in common use for a row's field.
const std::pair<const char *, TField> kVorbisAliases[] = {
    {"TOTALTRACKS", TField::TrackTotal}, {"TOTALDISCS", TField::DiscTotal},
    {"DESCRIPTION", TField::Comment},    {"ALBUM ARTIST", TField::AlbumArtist},
    {"UNSYNCEDLYRICS", TField::Lyrics},  {"YEAR", TField::Date},
};

} // namespace

std::span<const TFieldNames> FieldMap() { return kMap; }

const TFieldNames &NamesOf(TField f) {
  for (const TFieldNames &row : kMap)
    if (row.Field == f)
      return row;
  return kMap[0];
}

const TFieldNames *FieldByVorbis(const QString &name) {
  for (const TFieldNames &row : kMap)
    if (name.compare(QLatin1String(row.Vorbis), Qt::CaseInsensitive) == 0)
      return &row;
  for (const auto &[alias, field] : kVorbisAliases)
    if (name.compare(QLatin1String(alias), Qt::CaseInsensitive) == 0)
      return &NamesOf(field);
  return nullptr;
}

std::pair<int, int> SplitPair(const QString &text) {
  static const QRegularExpression pair(R"(^\s*(\d+)?\s*(?:/\s*(\d+))?\s*$)");
  const QRegularExpressionMatch m = pair.match(text);
  if (!m.hasMatch())
    return {0, 0};
  return {m.captured(1).toInt(), m.captured(2).toInt()};
}

QString TTags::Get(TField f) const {
  switch (f) {
  case TField::Title:
    return Title;
  case TField::Artist:
    return Artist;
  case TField::Album:
    return Album;
  case TField::Track:
    return Track > 0 ? QString::number(Track) : QString();
  default: {
    const auto it = More.find(f);
    return it == More.end() ? QString() : it->second;
  }
  }
}

void TTags::Set(TField f, const QString &value) {
  const QString v = value.trimmed().isEmpty() ? QString() : value;
  switch (f) {
  case TField::Title:
    Title = v.trimmed();
    break;
  case TField::Artist:
    Artist = v.trimmed();
    break;
  case TField::Album:
    Album = v.trimmed();
    break;
  case TField::Track:
    Track = qMax(0, v.trimmed().toInt());
    break;
  default:
    if (v.isEmpty())
      More.erase(f);
    else
      More[f] = v;
  }
}

int TTags::Number(TField f) const { return qMax(0, Get(f).trimmed().toInt()); }

void TTags::FillFrom(const TTags &other) {
  for (const TFieldNames &row : kMap)
    if (Get(row.Field).isEmpty() && !other.Get(row.Field).isEmpty())
      Set(row.Field, other.Get(row.Field));
  for (const auto &[name, value] : other.User) {
    bool known = false;
    for (const auto &mine : User)
      known = known || mine.first.compare(name, Qt::CaseInsensitive) == 0;
    if (!known)
      User.emplace_back(name, value);
  }
  if (Cover.IsEmpty())
    Cover = other.Cover;
}

} // namespace SongTags
