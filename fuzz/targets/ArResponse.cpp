// The AccurateRip response file: whatever the bytes, the reader either takes
// them as whole blocks for the disc its first block names or refuses them,
// and every track's verdict is one a user can be shown.
#include <QtEndian>

#include "fuzz/targets/FuzzTargets.h"
#include "platform/cd/AccurateRip.h"

void FuzzArResponse(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  // The disc the first block claims to be, so the reader gets past the IDs.
  AccurateRip::TDiscId disc;
  if (size >= 13) {
    disc.audioTracks = data[0];
    disc.id1 = qFromLittleEndian<quint32>(data + 1);
    disc.id2 = qFromLittleEndian<quint32>(data + 5);
    disc.cddb = qFromLittleEndian<quint32>(data + 9);
  }
  const std::optional<AccurateRip::TBlocks> blocks = AccurateRip::ParseResponse(bytes, disc);
  if (!blocks)
    return;
  FuzzCheck(size == blocks->size() * size_t(13 + 9 * disc.audioTracks),
            "a response is taken that is not whole blocks");
  for (int t = -1; t <= disc.audioTracks; ++t) {
    const AccurateRip::TVerdict v = AccurateRip::Judge(*blocks, t, 0x12345678, 0x9abcdef0);
    FuzzCheck(v.confidence <= v.submissions || v.kind != AccurateRip::TVerdict::Accurate,
              "more agreeing submissions than submissions");
    FuzzCheck(!v.Text().isEmpty(), "a verdict without text");
    if (t < 0 || t == disc.audioTracks)
      FuzzCheck(v.kind == AccurateRip::TVerdict::NotPresent, "a verdict for a track not on the disc");
  }
}
