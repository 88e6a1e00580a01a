/*
 * Public fields choose what the action and the drawing report or whether they fail, and counters
 * and stored arguments show which calls arrived. Rendering and event handling continue into
 * VDrawing after the test hook, whereas scrolling, paging, saving and applying changes are
 * recorded and have no other effect.
 */
#pragma once

// A drawing for the window tests: a scrolled range, pages, actions and a change flag, each recorded.

#include <functional>

#include "grlib/drawing/VDrawing.h"

class VTestAction : public VAction
{
public:
    explicit VTestAction(const std::wstring& name, bool enabled = true) : enabled(enabled) { SetName(name); }
    // Counts the run before it may throw, so a failed run shows in runs too.
    void Execute() override
    {
        ++runs;
        if (fails)
            throw std::runtime_error("action failed");
    }
    bool IsEnabled() const override { return enabled; }
    bool NeedsConfirmation() const override { return confirm; }
    std::wstring GetConfirmationText() const override { return L"Удалить отметку?"; }

    bool enabled;
    bool confirm = false;
    bool fails = false;
    int runs = 0;
};

class VTestDrawing : public VDrawing
{
public:
    VTestDrawing(double minX, double maxX, double pageLength) : minX(minX), maxX(maxX), pageLength(pageLength) {}

    // The white rectangle starts at (20, 20), which leaves the corner in the background colour for
    // pixel checks; blue 0.8 reads back as 204.
    void Draw(cairo_t* context) override
    {
        ++draws;
        cairo_set_source_rgb(context, 0.2, 0.4, 0.8);
        cairo_paint(context);
        cairo_set_source_rgb(context, 1, 1, 1);
        cairo_rectangle(context, 20, 20, GetWidth() / 3, GetHeight() / 3);
        cairo_fill(context);
    }
    // Throws before any drawing is done, so draws stays unchanged when failRender is set.
    VImageBuffer RenderImage() override
    {
        if (failRender)
            throw std::runtime_error("render failed");
        return VDrawing::RenderImage();
    }
    void AutoScaleY() override { ++autoScales; }
    double GetMinX() const override { return minX; }
    double GetMaxX() const override { return maxX; }
    double GetPageLength() const override { return pageLength; }
    double GetXOrigin() const override { return xOrigin; }
    // Leaves xOrigin alone: a test that wants GetXOrigin() to report a new place sets that field
    // itself.
    void ScrollTo(double x) override { scrolledTo = x; }
    bool IsModified() const override { return modified; }
    void ApplyChanges() override { ++applied; }
    std::size_t GetPageCount() const override { return pages; }
    void GoToPage(std::size_t page) override { currentPage = page; }
    void SavePages(const std::string& path, int kind) override
    {
        savedPages = path;
        savedKind = kind;
    }
    // Notes key events of both kinds, press and release, and lets the base class decide the
    // result. Keys that the canvas handles itself do not show up in keys.
    bool ProcessEvent(VEvent& event) override
    {
        if (auto* key = dynamic_cast<VKeyEvent*>(&event))
            keys.push_back(key->GetCombination());
        return VDrawing::ProcessEvent(event);
    }

    void AddPopupAction(std::shared_ptr<VAction> action) { popupActions.push_back(std::move(action)); }
    void AddToolAction(std::shared_ptr<VAction> action) { toolActions.push_back(std::move(action)); }

    double minX, maxX, pageLength;
    double xOrigin = 0;
    // Starts below the ranges used in the tests, so a value of 100 proves that ScrollTo() was
    // called.
    double scrolledTo = -1;
    bool modified = false;
    bool failRender = false;
    int applied = 0;
    int draws = 0;
    int autoScales = 0;
    std::size_t pages = 1;
    std::size_t currentPage = 0;
    std::string savedPages;
    int savedKind = 0;
    std::vector<VKeyCombination> keys;
};
