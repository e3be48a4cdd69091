#pragma once
// Fuzz target bodies. Each takes one input, runs it through the program's own
// reading code and checks a property of the result; a failed property goes to
// FuzzFail. The libFuzzer drivers (make fuzz) and the replay test (make test)
// both call them, so an input kept from a finding is replayed by every build.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using TFuzzRun = void (*)(const uint8_t *data, size_t size);

void FuzzLibraryFile(const uint8_t *data, size_t size);
void FuzzLibraryFileLarge(const uint8_t *data, size_t size);
void FuzzSkinFile(const uint8_t *data, size_t size);
void FuzzColorText(const uint8_t *data, size_t size);
void FuzzHandOver(const uint8_t *data, size_t size);
void FuzzHandOverSocket(const uint8_t *data, size_t size);
void FuzzWavDecode(const uint8_t *data, size_t size);
void FuzzMp3Decode(const uint8_t *data, size_t size);
void FuzzGeneralDecode(const uint8_t *data, size_t size);
void FuzzTagRecord(const uint8_t *data, size_t size);
void FuzzArResponse(const uint8_t *data, size_t size);
void FuzzCliOptions(const uint8_t *data, size_t size);
void FuzzDesktopEntry(const uint8_t *data, size_t size);
void FuzzSettingsValues(const uint8_t *data, size_t size);
void FuzzCueSheet(const uint8_t *data, size_t size);
void FuzzMusicBrainzReply(const uint8_t *data, size_t size);
void FuzzCddbReply(const uint8_t *data, size_t size);
void FuzzPlaylistFile(const uint8_t *data, size_t size);

struct TFuzzTarget {
  const char *name; // names the driver (fuzz_<name>) and the corpus folders
  TFuzzRun run;
};

// Sized by its rows, so that a new target is one row.
inline constexpr auto kFuzzTargets = std::to_array<TFuzzTarget>({
    {"library_file", FuzzLibraryFile},
    {"library_file_large", FuzzLibraryFileLarge},
    {"skin_file", FuzzSkinFile},
    {"color_text", FuzzColorText},
    {"hand_over", FuzzHandOver},
    {"hand_over_socket", FuzzHandOverSocket},
    {"wav_decode", FuzzWavDecode},
    {"mp3_decode", FuzzMp3Decode},
    {"general_decode", FuzzGeneralDecode},
    {"tag_record", FuzzTagRecord},
    {"ar_response", FuzzArResponse},
    {"cli_options", FuzzCliOptions},
    {"desktop_entry", FuzzDesktopEntry},
    {"settings_values", FuzzSettingsValues},
    {"cue_sheet", FuzzCueSheet},
    {"musicbrainz_reply", FuzzMusicBrainzReply},
    {"cddb_reply", FuzzCddbReply},
    {"playlist_file", FuzzPlaylistFile},
});

// Called with the property that failed. The default aborts, which libFuzzer
// reports as a crash and keeps the input; the replay test throws instead.
extern void (*FuzzFail)(const std::string &what);
inline void FuzzCheck(bool holds, const char *what) {
  if (!holds)
    FuzzFail(what);
}
