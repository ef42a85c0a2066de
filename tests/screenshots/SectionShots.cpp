// Renders the editor for two emulated units and writes the AD section, the DA section and the
// whole editor as PNG files for people to look at. It checks only that each file was written
// and is not blank; what the sections show is checked in tests/gui_e2e.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <chrono>
#include <string>
#include <vector>

#include "tests/gui_e2e/GuiE2eFixture.h"

namespace {

class SectionShots : public GuiE2eFixture {
protected:
    static QString PathOf(const char* name)
    {
        return QDir(QStringLiteral(VELMAR_SCREENSHOT_DIR)).filePath(name);
    }

    // Writes the image and reads it back.
    static void Write(const QImage& image, const char* name)
    {
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELMAR_SCREENSHOT_DIR)));
        const QString path = PathOf(name);
        QFile::remove(path);
        ASSERT_TRUE(IsNotBlank(image)) << name << " would be blank";
        ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
        const QImage back(path);
        EXPECT_EQ(back.size(), image.size()) << path.toStdString();
        EXPECT_TRUE(IsNotBlank(back)) << path.toStdString();
    }
};

TEST_F(SectionShots, AdDaAndEditorOfTwoUnits)
{
    StartRig(2);
    ASSERT_FALSE(HasFatalFailure());
    // A few inputs in Mic mode, so both kinds of AD strip show.
    for (size_t u = 0; u < 2; ++u)
        MicInputs(u, {0, 1, 4});
    Connect(0);
    Connect(1);
    ASSERT_FALSE(HasFatalFailure());
    CVlSection* pAd = AdSection();
    CVlSection* pDa = DaSection();
    ASSERT_NE(pAd, nullptr);
    ASSERT_NE(pDa, nullptr);

    // Some level on the meters the sections switched on, a different one a channel.
    auto streamed = [this](size_t u) {
        std::vector<uint32_t> v;
        for (const SUnitSimStream& s : Sim(u).GetMeterStreams(0))
            for (uint32_t c : s.channels)
                if (c != 0)
                    v.push_back(c);
        return v;
    };
    Pump([&] { return !streamed(0).empty() && !streamed(1).empty(); });
    for (size_t u = 0; u < 2; ++u)
        for (uint32_t c : streamed(u))
            Sim(u).SetMeterLevel(0, c, -4.f - 5.f * static_cast<float>(c % 8), -60.f);
    auto shown = [this](size_t u) {
        for (const PPM_LEVEL& level : ModelOf(u)->m_aPpm[0])
            if (level.level > -50.f)
                return true;
        return false;
    };
    auto next = std::chrono::steady_clock::now();
    Pump([&] {
        if (std::chrono::steady_clock::now() >= next) {
            for (size_t u = 0; u < 2; ++u)
                Sim(u).SendMetersNow(0);
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        }
        return shown(0) && shown(1);
    });
    const QImage editor = Grab();
    Write(editor, "editor.png");
    Write(Crop(editor, pAd), "ad-section.png");
    Write(Crop(editor, pDa), "da-section.png");
}

}  // namespace
