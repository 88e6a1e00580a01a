// Report templates as the template lists read them, from files of a temporary folder.

#include "calclib/reports/VXMLReportBuilder.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
class ReportTemplate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        folder = std::filesystem::temp_directory_path() / ("calclib-reports-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::wstring Write(const char* name, const std::string& text)
    {
        std::ofstream(folder / name) << text;
        return StringToWString((folder / name).string());
    }
    std::filesystem::path folder;
};
} // namespace

TEST_F(ReportTemplate, ReportAttributesAndParametersAreRead)
{
    const std::wstring path = Write("a.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" version="1.0">
  <data><report name="Отступления" short_name="ОТС" order="-3" group="Пути" filter="Main;repair">
    <parameter name="DATE" value=" 2024-01-01 " description="Дата"/>
    <block><parameter name="KIND" value="1" description="Вид" avail_list="1;; 2 ;3"/></block>
    <Parameter name="IGNORED" value="x"/>
    <parameter name="NOVALUE" description="Без значения"/>
  </report></data>
</xsl:stylesheet>)");
    VXMLReportBuilder report(true);
    report.LoadTemplate(path);
    EXPECT_EQ(report.GetName(), L"Отступления");
    EXPECT_EQ(report.GetShortName(), L"ОТС");
    EXPECT_EQ(report.GetOrder(), -3);
    EXPECT_EQ(report.GetGroup(), L"Пути");
    EXPECT_EQ(report.GetFilter(), L"Main;repair");
    EXPECT_EQ(report.GetTemplatePath(), path);
    ASSERT_EQ(report.GetParameterCount(), 3u);
    EXPECT_EQ(report.GetParameterValue(0), L"2024-01-01");
    EXPECT_EQ(report.GetParameterDescription(1), L"Вид");
    EXPECT_EQ(report.GetAvailableValues(1, nullptr), (std::vector<std::wstring>{L"1", L"2", L"3"}));
    EXPECT_TRUE(report.GetAvailableValues(0, nullptr).empty());
    EXPECT_THROW(report.GetParameterValue(2), std::runtime_error);
    EXPECT_THROW(report.GetParameterName(3), std::runtime_error);
    report.SetParameterValueAt(2, L"5");
    EXPECT_EQ(report.GetParameterValue(2), L"5");
}

TEST_F(ReportTemplate, DefaultsAndRefusals)
{
    const std::wstring path = Write("b.xml", "<root><report/></root>");
    VXMLReportBuilder report(false);
    report.LoadTemplate(path);
    EXPECT_EQ(report.GetName(), path);
    EXPECT_EQ(report.GetShortName(), path);
    EXPECT_EQ(report.GetGroup(), L"Остальные");
    EXPECT_EQ(report.GetFilter(), L"main;station;repair;database");
    EXPECT_EQ(report.GetOrder(), 0);

    EXPECT_THROW(report.LoadTemplate(Write("c.xml", "<root><other/></root>")), VException);
    EXPECT_THROW(report.LoadTemplate(Write("d.xml", "<root><report>")), VException);
    EXPECT_THROW(report.LoadTemplate(StringToWString((folder / "missing.xml").string())), VException);
}

TEST(DelimitedString, NamesMapToValues)
{
    const auto map = ParseDelimitedString(L"NAME=Название;;KM=Км;EMPTY");
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.at(L"NAME"), L"Название");
    EXPECT_EQ(map.at(L"KM"), L"Км");
    EXPECT_EQ(map.at(L"EMPTY"), L"");
}
