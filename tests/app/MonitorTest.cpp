#include <QColor>
#include <QImage>

#include "MonitorSupport.h"
#include "agents/CMAS_Message.h"
#include "app/CTavrinoxMenu.h"

namespace {

int DifferingPixels(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); y += 4)
        for (int x = 0; x < a.width(); x += 4)
            if (a.pixel(x, y) != b.pixel(x, y)) ++differing;
    return differing;
}

}  // namespace

TEST_F(MonitorTest, PlaysALogFromTheCommandLineOnThePitch) {
    ASSERT_TRUE(Start({FixturePath("s1_v1.rcg")}));
    CTavrinoxView* view = View();
    EXPECT_EQ(view->m_nTimerId, CTavrinoxView::kTimerId);
    EXPECT_EQ(app->GetMainFrame()->size(), QSize(CMainFrame::kWidth, CMainFrame::kHeight));
    EXPECT_EQ(app->GetMainFrame()->windowTitle().toStdString(), "s1_v1.rcg - Tavrinox");
    EXPECT_EQ(view->m_World.GetAgentCount(), 37);
    ASSERT_EQ(Store()->m_bLoaded, 1);
    EXPECT_EQ(Store()->m_nCount, 100);

    ASSERT_TRUE(app->GetMainFrame()->GetMenu()->Execute(32781));
    ASSERT_TRUE(PlayTo(5));
    const QImage early = view->grabFramebuffer();
    early.save(QString::fromStdString((TestOutputDir() / "tavrinox-monitor.png").string()));
    ASSERT_EQ(early.size(), QSize(CTavrinoxView::kWidth, CTavrinoxView::kHeight));
    const QColor centre = early.pixelColor(430, 450);
    EXPECT_GT(centre.green(), centre.red() + 20) << centre.name().toStdString();
    EXPECT_GT(centre.green(), centre.blue() + 20) << centre.name().toStdString();

    app->GetMainFrame()->grab().save(QString::fromStdString((TestOutputDir() / "tavrinox-frame.png").string()));

    ASSERT_TRUE(PlayTo(30));
    const QImage later = view->grabFramebuffer();
    EXPECT_GT(DifferingPixels(early, later), 50);
    EXPECT_NE(view->m_pBall->m_FieldPos.x, 0.0f);
}
