// Every input that ever made a fuzz target fail (tests/fuzzcases/<target>/),
// and the seed corpora (fuzz/corpus/<target>/), through the targets again.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

#include "fuzz/targets/FuzzTargets.h"

void PrintTo(const TFuzzTarget &t, std::ostream *os) { *os << t.name; }

namespace {

struct TPropertyFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class FuzzReplay : public ::testing::TestWithParam<TFuzzTarget> {
protected:
  void SetUp() override {
    previous_ = FuzzFail;
    FuzzFail = [](const std::string &what) { throw TPropertyFailed(what); };
  }
  void TearDown() override { FuzzFail = previous_; }

private:
  void (*previous_)(const std::string &) = nullptr;
};

TEST_P(FuzzReplay, KeptInputsHoldTheProperties) {
  const TFuzzTarget target = GetParam();
  int replayed = 0;
  for (const QString &folder :
       {QStringLiteral("tests/fuzzcases/"), QStringLiteral("fuzz/corpus/")}) {
    const QDir dir(QStringLiteral(KORVANE_SOURCE_DIR "/") + folder + target.name);
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files)) {
      QFile f(fi.filePath());
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << fi.filePath().toStdString();
      const QByteArray bytes = f.readAll();
      try {
        target.run(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
      } catch (const TPropertyFailed &e) {
        ADD_FAILURE() << fi.filePath().toStdString() << ": " << e.what();
      }
      ++replayed;
    }
  }
  // Each target has its seeds: none found means the folders moved.
  EXPECT_GT(replayed, 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(kFuzzTargets),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
