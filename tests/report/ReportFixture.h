#pragma once

// Small reports built in the tests: an A4 portrait sheet with 10 mm margins, a header band of
// 17 mm and a footer band of 10 mm, so the body is 250 mm high and 25 detail lines of 10 mm
// fill a page exactly.

#include "platform/format/FormatSettings.h"
#include "platform/report/model/DataText.h"
#include "platform/report/model/Group.h"
#include "platform/report/model/Label.h"
#include "platform/report/model/MemoryPipeline.h"
#include "platform/report/model/Report.h"
#include "platform/report/model/SumText.h"
#include "platform/report/model/SystemText.h"
#include "platform/report/pages/Document.h"
#include "support/DocumentPages.h"

#include <QStringList>

namespace fixture {

constexpr double bodyTop = 27.0;    // top margin + header
constexpr double footerTop = 277.0; // sheet height - bottom margin - footer

inline void pinFormats()
{
    auto &settings = format::FormatSettings::instance();
    settings.setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    settings.setDecimalSeparator(QLatin1Char(','));
    settings.setThousandSeparator(QLatin1Char('.'));
}

inline void setUpPage(report::Report &report)
{
    report::PageSetup setup;
    setup.paper = QPageSize::A4;
    setup.orientation = QPageLayout::Portrait;
    setup.margins = QMarginsF(10, 10, 10, 10);
    setup.documentName = QStringLiteral("Teste");
    report.setPageSetup(setup);

    report.header()->setHeight(17);
    auto *title = report.header()->add<report::Label>(QStringLiteral("lblTitle"));
    title->setGeometry(0, 2, 100, 5);
    title->setText(QStringLiteral("HEAD"));

    report.footer()->setHeight(10);
    auto *pageLabel = report.footer()->add<report::Label>(QStringLiteral("lblPage"));
    pageLabel->setGeometry(150, 2, 15, 4);
    pageLabel->setText(QStringLiteral("Página:"));
    auto *pageNo = report.footer()
                       ->add<report::SystemText>(QStringLiteral("sysPage"),
                                                 report::SystemText::Variable::PageNumber);
    pageNo->setGeometry(165, 2, 25, 4);
    pageNo->setAlignment(Qt::AlignRight);
}

// A detail line "R<n>" per row, 10 mm high, from a field ROW_TEXT.
inline void addDetail(report::Report &report, double height = 10)
{
    report.detail()->setHeight(height);
    auto *text = report.detail()->add<report::DataText>(QStringLiteral("txtRow"));
    text->setGeometry(0, 1, 40, 4);
    text->setField(QStringLiteral("ROW_TEXT"));
}

// Beside the detail line, a weight from a field W in the plants' weight format, right-aligned.
inline void addWeight(report::Report &report)
{
    auto *weight = report.detail()->add<report::DataText>(QStringLiteral("txtWeight"));
    weight->setGeometry(60, 1, 30, 4);
    weight->setField(QStringLiteral("W"));
    weight->setDisplayFormat(QStringLiteral("#,0.000;-#,0.000"));
    weight->setAlignment(Qt::AlignRight);
}

// The items of a page whose text is `text`.
inline QList<report::PageItem> itemsWithText(const report::Page &page, const QString &text)
{
    QList<report::PageItem> found;
    for (const report::PageItem &item : page.items) {
        if (item.kind == report::PageItem::Kind::Text && item.text == text)
            found.append(item);
    }
    return found;
}

// The page (counted from 1) that shows `text`; 0 when none does.
inline int pageOf(const report::Document &document, const QString &text)
{
    for (const report::Page &page : testsupport::allPages(document)) {
        if (!itemsWithText(page, text).isEmpty())
            return page.number;
    }
    return 0;
}

inline QString rowText(int n)
{
    return QStringLiteral("R%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace fixture
