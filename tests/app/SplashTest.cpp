// The splash window driven tick by tick (no sleeping), its layout when
// resized, and the photograph it decodes.
#include "app/Unit1.h"
#include "shell/JpegImage.h"
#include "shell/TApplication.h"
#include "tests/support/Catalogs.h"
#include "ui/main/Unit2.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

#include <sys/resource.h>

namespace {

QByteArray splashFile() {
    return QByteArray::fromStdString(testsupport::readSourceFile("resources/splash.jpg"));
}

/// Counts the times a window is shown as a new window (not just raised).
class ShowCounter : public QObject {
public:
    // Counted only on QEvent::Show, which Qt sends when a hidden window becomes visible; raising a
    // window that is already visible sends none.
    int shows = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++shows;
        // Returning false lets every event still reach Form2, so counting never changes its
        // behaviour.
        return false;
    }
};

class SplashTest : public ::testing::Test {
protected:
    // SplashStage is global, so it is reset before each test; the filter is installed before any
    // tick so Form2's first show is counted.
    void SetUp() override {
        SplashStage = 0;
        Form2 = new TForm2();
        Form1 = new TForm1();
        Form2->installEventFilter(&form2Shows);
    }
    // Form1 and Form2 are globals; setting them back to nullptr keeps a later test from reaching a
    // deleted form.
    void TearDown() override {
        delete Form1;
        delete Form2;
        Form1 = nullptr;
        Form2 = nullptr;
    }
    ShowCounter form2Shows;
};

TEST_F(SplashTest, TickTableFromShowToTheLastTick) {
    // Ticks are driven by calling Timer1Timer directly, so the test never waits on the real
    // interval.
    Form1->Timer1Timer(); // before FormShow: stage 0, nothing happens
    EXPECT_EQ(Form1->ProgressBar1->value(), 0);
    EXPECT_EQ(Form1->Timer1->interval(), 1000);
    EXPECT_TRUE(Form1->Timer1->isActive());

    // TForm::Show calls show(), whose non-spontaneous showEvent runs FormShow; the stage and
    // interval checked next are what that leaves.
    Form1->Show();
    EXPECT_EQ(SplashStage, 1.0);
    EXPECT_EQ(Form1->Timer1->interval(), 10);

    // Position, stage and visibility after the given ticks.
    struct After {
        int position;
        double stage;
        bool form2Visible;
    };
    // Only the listed ticks are checked; for example after tick 145 Form2 is visible and Form1
    // hidden.
    const std::map<int, After> expected = {
        {1, {10, 1, false}}, {9, {90, 1, false}},  {10, {30, 2, false}}, {11, {60, 2, false}},
        {12, {2, 3, false}}, {55, {88, 3, false}}, {56, {1, 4, false}},  {144, {89, 4, false}},
        {145, {5, 5, true}}, {146, {10, 5, true}}, {163, {95, 5, true}}, {164, {100, 5, true}},
    };
    int firstShownAt = 0;
    for (int tick = 1; tick <= 164; ++tick) {
        ASSERT_TRUE(Form1->Timer1->isActive()) << "the timer stopped before tick " << tick;
        Form1->Timer1Timer();
        if (!firstShownAt && Form2->isVisible())
            firstShownAt = tick;
        // A screenshot of tick 40 is saved only when ZEMT_SCREENSHOT_DIR is set; otherwise the
        // loop does nothing extra.
        if (tick == 40 && !qEnvironmentVariable("ZEMT_SCREENSHOT_DIR").isEmpty())
            Form1->grab().save(
                QDir(qEnvironmentVariable("ZEMT_SCREENSHOT_DIR")).filePath("splash.png"));
        if (auto it = expected.find(tick); it != expected.end()) {
            SCOPED_TRACE(tick);
            EXPECT_EQ(Form1->ProgressBar1->value(), it->second.position);
            EXPECT_EQ(SplashStage, it->second.stage);
            EXPECT_EQ(Form2->isVisible(), it->second.form2Visible);
            // At each checked tick exactly one of the two forms is visible.
            EXPECT_EQ(Form1->isVisible(), !it->second.form2Visible);
        }
    }
    EXPECT_EQ(firstShownAt, 145);
    EXPECT_EQ(form2Shows.shows, 1) << "ticks 146 to 164 only bring Form2 to the front";
    EXPECT_FALSE(Form1->Timer1->isActive()) << "no tick follows tick 164";
}

TEST_F(SplashTest, ResizingStretchesThePictureAndLeavesTheBar) {
    Form1->Show();
    const QRect bar = Form1->ProgressBar1->geometry();
    EXPECT_EQ(bar, QRect(24, 24, 633, 16));
    ASSERT_FALSE(Form1->Image1->pixmap().isNull());
    EXPECT_EQ(Form1->Image1->pixmap().size(), QSize(604, 453));
    EXPECT_TRUE(Form1->Image1->hasScaledContents());

    // One size wider and one taller than the designed form: the picture must fill the whole client
    // area while the bar keeps its place.
    for (const QSize size : {QSize(900, 300), QSize(300, 700)}) {
        Form1->resize(size);
        EXPECT_EQ(Form1->Image1->geometry(), Form1->rect());
        EXPECT_EQ(Form1->ProgressBar1->geometry(), bar);
    }
    // The bar lies over the photograph.
    EXPECT_GT(Form1->children().indexOf(Form1->ProgressBar1),
              Form1->children().indexOf(Form1->Image1));
}

TEST_F(SplashTest, APictureThatCannotBeDecodedLeavesTheSplashWithoutIt) {
    // An empty temporary folder guarantees the file name does not exist.
    QTemporaryDir dir;
    Form1->loadPicture(dir.filePath("no-such-picture.jpg"));
    EXPECT_TRUE(Form1->Image1->pixmap().isNull());
    Form1->Show();
    EXPECT_TRUE(Form1->isVisible());
}

TEST(SplashPicture, IsABaselineJfifOf604By453) {
    const QByteArray bytes = splashFile();
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xD8\xFF\xE0", 4)));
    EXPECT_EQ(bytes.mid(6, 5), QByteArray("JFIF\0", 5));
    EXPECT_TRUE(bytes.contains(QByteArray("\xFF\xC0", 2))) << "baseline frame";
    EXPECT_FALSE(bytes.contains(QByteArray("\xFF\xC2", 2))) << "no progressive frame";

    const QImage picture = decodeJpeg(bytes);
    ASSERT_EQ(picture.size(), QSize(604, 453));
    // The pixel sits near the top-left corner, which the assertion takes as sky.
    const QColor sky = picture.pixelColor(5, 5);
    EXPECT_GT(sky.blue(), sky.red() + 60) << "a day sky at the top";
}

TEST(SplashPicture, IsCompiledInAsTheCommittedJpegBytes) {
    QFile resource(QStringLiteral(":/splash.jpg"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    EXPECT_EQ(resource.readAll(), splashFile());
}

TEST(SplashPicture, DamagedDataGivesANullImage) {
    const QByteArray good = splashFile();
    ASSERT_FALSE(decodeJpeg(good).isNull());
    // Every 97th byte from offset 600 on is flipped, leaving the first 600 bytes unchanged.
    QByteArray scrambled = good;
    for (qsizetype i = 600; i < scrambled.size(); i += 97)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
    // Cut and scrambled streams are padded by libjpeg with warnings only; decodeJpeg turns any
    // warning into a null image, so all five cases must be null.
    const std::map<std::string, QByteArray> cases = {
        {"empty", QByteArray()},
        {"not a JPEG", QByteArray("GIF89a, certainly not a JPEG stream")},
        {"header only", good.left(300)},
        {"cut in the middle", good.left(good.size() / 2)},
        {"scrambled entropy data", scrambled},
    };
    for (const auto& [name, data] : cases)
        EXPECT_TRUE(decodeJpeg(data).isNull()) << name;

    QTemporaryDir dir;
    EXPECT_TRUE(decodeJpegFile(dir.filePath("missing.jpg")).isNull());
    EXPECT_TRUE(decodeJpegFile(dir.path()).isNull()) << "a folder";
}

// The picture's size is read from its frame header; a header that declares a
// huge picture over a few bytes of data must not cost the picture's memory.
TEST(SplashPicture, AHugeDeclaredPictureIsRefusedBeforeItIsAllocated) {
    // The first 700 bytes must hold the baseline frame header; the assertion below checks it is
    // there.
    QByteArray header = splashFile().left(700);
    const qsizetype frame = header.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0) << "no baseline frame header in the splash";
    // Marker, length (2), precision (1), height (2), width (2).
    for (int offset : {5, 7}) {
        // 16000 per side is below kMaxSide (16384), so only the pixel limit refuses it: 16000 ×
        // 16000 = 256,000,000 > 4096 × 4096 = 16,777,216, before any QImage is made.
        header[frame + offset] = static_cast<char>(0x3E);
        header[frame + offset + 1] = static_cast<char>(0x80); // 16000
    }
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_TRUE(decodeJpeg(header).isNull());
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is in kilobytes, so the bound is 64 MB; an RGB888 picture of 16000 × 16000 would
    // need 768,000,000 bytes.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kB of peak memory";

    QTemporaryDir dir;
    QFile sparse(dir.filePath("sparse.jpg"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    sparse.write(splashFile());
    // At 3 GB the file is over kMaxFileBytes (16 MB), so decodeJpegFile refuses it by size before
    // reading, and the hole is never read into memory.
    ASSERT_TRUE(sparse.resize(qint64(3) << 30)); // a hole of 3 GB after the picture
    sparse.close();
    getrusage(RUSAGE_SELF, &before);
    EXPECT_TRUE(decodeJpegFile(sparse.fileName()).isNull());
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kB of peak memory";
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The TApplication exists for the whole run, since the forms and the decoder's QImage need an
    // application object.
    TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
