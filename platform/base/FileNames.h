#pragma once
// Names of files made from other names.
#include <QString>

// path with the extension of its last part (from its last ".") replaced by
// ext, which includes its dot; ext is appended to a last part without one.
// ChangeFileExt("/m/a.b/song", ".wav") is "/m/a.b/song.wav".
QString ChangeFileExt(const QString &path, const QString &ext);
