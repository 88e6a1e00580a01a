#pragma once

// The interactive drawing of one graph description over a set of rides. A drawing is created empty and given
// its description file; the graph lists use it in that state to show the description's name, group and filter.
// For a graph the program installs the user-interface callbacks, the build loads the rides (LoadDataSets) and
// creates the areas, axes and actions, and the drawing frame shows it. Its one database transaction is committed
// when the user saves the changes and rolled back when the drawing goes away.

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "baselib/folders/VFileName.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VWayCoord.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "grlib/drawing/VDrawing.h"
#include "grlib/drawing/VGraphDescription.h"

class VAprinfo;
class VArea;
class VAreaSizer;
class VAUIImageView;
class VAUIInputDialog;
class VAUIProgressDialog;
class VAUIPropertyDialog;
class VAUISaveFileDialog;
class VAUISelectDirDialog;
class VAUISelectItemDialog;
class VAUIWebView;
class VAxes;
class VCoordinatesData;
class VDataProvider;
class VDataSet;
class VElement;
class VLegendElement;
class VSelectionInfo;
class VTrackValueElement;
class VIBDatabase;

// The way chosen in the workstation, or the repair project chosen in the repair program. The section's size
// field (20) travels with it unchanged.
struct VWayDescriptor
{
    // Empty when no way is given.
    std::wstring directionCode;
    std::wstring wayCode;
    VWaySection section;
    std::int64_t repairId = 0;
    bool isRepair = false;
};

// A keyword text such as "PARAMETER(WIDTH)" taken apart.
struct VFunctionText
{
    std::wstring keyword;
    // Between the first "(" and the last ")".
    std::wstring argumentText;
    std::vector<std::wstring> arguments;
};

class VParameterDrawing : public VDrawing
{
public:
    VParameterDrawing() = default;
    // Rolls the open transaction back: its edits are saved only by ApplyChanges (the graph window's "Да" or
    // "Сохранить изменения"). A closed connection has ended it already; a failed rollback is logged. Throws
    // nothing.
    ~VParameterDrawing() override;

    // Stores the path and reads the description from it (see ReadGraphDescription: a file that is no readable
    // XML document leaves the description empty; bad values throw boost::bad_lexical_cast).
    void LoadDescription(const std::wstring& path);

    // The description's name.
    std::wstring GetName() const override { return description.name; }
    // The description's list of view kinds, separated by ";" or ",".
    std::wstring GetFilter() const { return description.filter; }
    const VGraphDescription& GetDescription() const { return description; }
    const std::wstring& GetDescriptionFile() const { return descriptionFile; }

    // Pairs (placeholder, value) replaced in query texts; a placeholder already there keeps its first value.
    void AddSubstitution(const std::wstring& placeholder, const std::wstring& value);
    const std::map<std::wstring, std::wstring>& GetSubstitutions() const { return substitutions; }

    // Opens every file (read mode) with ABS_COORD, DPP, PPR_DPP, RA_SYSCOORD and HISTORY loaded, sorts the rides
    // latest first by their header date, checks that they lie on one way, loads the passport data (from the
    // active ride's file or from the database, as the description says), gives a copy of it to every ride and
    // starts the drawing's transaction. Failures are std::runtime_error; rides opened before a failure stay, and
    // no transaction is started.
    void LoadDataSets(const std::vector<VFileName>& files, boost::shared_ptr<VIBDatabase> database,
                      const VWayDescriptor& way);
    const std::vector<std::shared_ptr<VDataSet>>& GetDataSets() const { return dataSets; }
    const VWayDescriptor& GetWayDescriptor() const { return way; }
    const std::shared_ptr<VAprinfo>& GetAprinfo() const { return aprinfo; }
    const boost::shared_ptr<VIBDatabase>& GetDatabase() const { return database; }

    // Null without rides; the only ride; with several, the ride the user picks the first time (a refusal is
    // VUserException "Построение графика прервано пользователем" and a later call asks again).
    std::shared_ptr<VDataSet> GetActiveDataSet();
    // The only ride; of two, the one that is not active; of more, the ride the user picks among the others (null
    // when the user refuses, and a later call asks again). Without rides std::runtime_error.
    std::shared_ptr<VDataSet> GetReferenceDataSet();

    // The active ride's header date when the description asks for the ride's date and there is a ride, else
    // now.
    VDateTime GetActualDate();
    // Of the first ride, or of the passport data without rides.
    std::wstring GetDirectionCodeText() const;
    std::wstring GetWayName() const;
    // The smallest first and the largest last ABS_COORD of the rides; 0 without rides.
    double GetFirstAbsCoord() const;
    double GetLastAbsCoord() const;
    // "$n" graph name, "$f" file name of ride i, "$t" its header date and time, "$d" its date, "$c" the comment,
    // replaced in this order.
    std::wstring FormatLegend(const std::wstring& legend, const std::wstring& graphName, std::size_t ride,
                              const std::wstring& comment) const;

    // A ride has unsaved changes, or the transaction has database edits: an edit statement has run in it (the
    // station-way actions and the operator marks), or an action marked it changed.
    bool IsModified() const override;
    // Saves every changed ride, then commits the transaction when it has edits and starts a new one. A ride that
    // does not save stops it (std::runtime_error with the ride's error text) before the rides after it and the
    // transaction.
    void ApplyChanges() override;
    // The drawing's transaction, shared with the providers and actions that read and edit the database. The
    // record stays the same object for the drawing's life; a commit starts the next transaction in it.
    const std::shared_ptr<VIBTransaction>& GetTransaction() const { return transaction; }
    // For an edit the transaction does not see as one.
    void MarkTransactionChanged() { transactionChanged = true; }

    // The context menu: the drawing's own actions (VDrawing::AddAction), then the menu actions of every axes
    // whose area is active (the mouse over it), in the order of the axes.
    void UpdateActions(double x, double y) override;
    // Gives the action its icon and appends it to the toolbar.
    void AddToolbarAction(std::shared_ptr<VAction> action, const char* const* icon);
    // Appends the action to the menu list of an axes of this drawing.
    void AddAxesAction(std::shared_ptr<VAction> action, const std::shared_ptr<VAxes>& axes);

    // The layers every parameter drawing draws, in drawing order; "PageNumbers" and "Dynamic" hidden.
    void CreateLayers();
    // An area under the entry's name (the first of a name stays in the map), with its frame (the area then
    // follows the mouse) and its name as the entry asks, and its placement. The layers must exist.
    std::shared_ptr<VArea> AddArea(const VAreaDescription& entry);
    // Axes on the area with the entry's relative flag and y legend and the standard x scales, with their y-axis
    // actions: the two scale fits and the two y zooms (keys Z and X) in their menu, the zero line up and down
    // on the arrow keys. The keys are the drawing's: each acts only on the axes under the mouse.
    std::shared_ptr<VAxes> CreateAxes(const std::shared_ptr<VArea>& area, const VAxesDescription& entry);
    // Forgets the areas by name and the axes (the build's reset).
    void ClearAreas();

    // Makes the drawing of the description anew over the ride files: the layers, page strips and background,
    // the rides (LoadDataSets), an area with its axes, grids, legend, cursor, track values and selection for every
    // area entry, the graphs and the tools of each axes, the x scale of the description from the drawing's start,
    // the drawing's commands and its header. A graph or tool entry that fails is logged (error level) and left
    // out; the others go on. The failures of the rest (loading, a refused choice of the active ride) leave the
    // build. The callbacks must be installed first; menus, toolbar and event handlers are not emptied.
    void Build(const std::vector<VFileName>& files, boost::shared_ptr<VIBDatabase> database,
               const VWayDescriptor& way);
    // The graph header and the list of the loaded rides, in the top page strip.
    void AddGraphInfo();
    // The range selection of the built drawing, null before the build.
    const std::shared_ptr<VSelectionInfo>& GetSelection() const { return selection; }

    // The providers of a graph entry's data text "KEYWORD(arguments)", the keyword in any letter case: one per
    // ride (in ride order, named by the entry's legend), one on the active ride, one per axes for the constant
    // lines, or one over the drawing's passport data. Possibly none (no rides, or a constant line this axes
    // already has). Wrong arguments are std::runtime_error "Неверные параметры функции: <data text>", an unknown
    // keyword "Неопределенная команда: <data text>", a number that does not convert boost::bad_lexical_cast; the
    // errors of the providers pass through.
    std::vector<std::shared_ptr<VDataProvider>> CreateProvider(const std::shared_ptr<VAxes>& target,
                                                               const VStaticGraphDescription& graph);
    // Forgets the constant-line data texts met so far, so that the next axes gets its own lines.
    void ClearSingleDataTexts() { singleDataTexts.clear(); }
    // The element that draws the provider in the axes as the entry's type says (exact keyword), in the current
    // colours of the entry's two colour lists; an unknown type is std::runtime_error
    // "Тип графика не поддерживается: <type>".
    std::shared_ptr<VElement> CreateElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> target,
                                            const VStaticGraphDescription& graph) const;
    const std::vector<std::shared_ptr<VAxes>>& GetAxes() const { return axes; }
    const std::vector<std::shared_ptr<VAreaSizer>>& GetAreaSizers() const { return areaSizers; }

    // Layout, paging and file output. The x extent runs 100 m beyond the first and the last point of the rides
    // (or of the passport data or the chosen way when the description bounds the drawing by the section or no
    // ride is loaded); a page is the data span of the first axes' area.

    // "Масштаб" exactly: the y scales of the entry, the one it names selected, the middle of the data on the
    // zero line at half height. Any other method: the fixed y range of min_y and max_y ("auto" or empty: the
    // data's own bound), fitted later by AutoScaleY.
    void ApplyScaleY(const VAxesDescription& entry, const std::shared_ptr<VAxes>& target);
    void SetScaleXAll(double scale);
    void SetOriginXAll(double x);
    // The two page strips above and below the areas, and a new current page number (0) shared with the page
    // number element; the build makes them anew.
    void CreatePageStrips();
    const std::shared_ptr<VArea>& GetTopStrip() const { return topStrip; }
    const std::shared_ptr<VArea>& GetBottomStrip() const { return bottomStrip; }
    const std::shared_ptr<std::uint64_t>& GetPageNumber() const { return pageNumber; }

    // The areas by their placements within the description's margins, then the strips across the top and the
    // bottom margin.
    void Arrange() override;
    // Every axes with a fixed y range gets the scale that fits it; a range of one value (a constant channel)
    // centres the axes on that value.
    void AutoScaleY() override;
    // The view without the cursor layer.
    void Save(const std::string& path, int kind) override;
    // SAVE_SVG the whole extent as one picture, SAVE_PDF the extent as pages; the cursor layer hidden. Without
    // axes (no page length) std::runtime_error.
    void SavePages(const std::string& path, int kind) override;
    // Ceiling of the extent over the page length; 0 without axes.
    std::size_t GetPageCount() const override;
    // 0 without axes.
    double GetPageLength() const override;
    // Scrolls to the page's start; its number + 1 becomes the current page number.
    void GoToPage(std::size_t page) override;
    // Of the first axes; 0 without axes.
    double GetXOrigin() const override;
    double GetMinX() const override;
    double GetMaxX() const override;
    // Inside the extent every axes moves there and the drawing needs a redraw; outside nothing moves and it
    // needs none.
    void ScrollTo(double x) override;
    // The whole extent in one SVG picture as wide as the pages laid side by side. A picture wider than cairo's
    // coordinates reach is refused (std::runtime_error) before the file is opened.
    virtual void SaveWholeSVG(const std::string& path);
    // Page after page of the window's size with their page numbers.
    virtual void SavePagesPDF(const std::string& path);

    // The user-interface callbacks; each replaces the one held.
    void SetSaveFileDialog(std::shared_ptr<VAUISaveFileDialog> value) { saveFileDialog = std::move(value); }
    void SetSelectDirDialog(std::shared_ptr<VAUISelectDirDialog> value) { selectDirDialog = std::move(value); }
    void SetSelectItemDialog(std::shared_ptr<VAUISelectItemDialog> value) { selectItemDialog = std::move(value); }
    void SetProgressDialog(std::shared_ptr<VAUIProgressDialog> value) { progressDialog = std::move(value); }
    void SetPropertyDialog(std::shared_ptr<VAUIPropertyDialog> value) { propertyDialog = std::move(value); }
    void SetInputDialog(std::shared_ptr<VAUIInputDialog> value) { inputDialog = std::move(value); }
    void SetImageView(std::shared_ptr<VAUIImageView> value) { imageView = std::move(value); }
    void SetWebView(std::shared_ptr<VAUIWebView> value) { webView = std::move(value); }
    const std::shared_ptr<VAUISaveFileDialog>& GetSaveFileDialog() const { return saveFileDialog; }
    const std::shared_ptr<VAUISelectDirDialog>& GetSelectDirDialog() const { return selectDirDialog; }
    const std::shared_ptr<VAUISelectItemDialog>& GetSelectItemDialog() const { return selectItemDialog; }
    const std::shared_ptr<VAUIProgressDialog>& GetProgressDialog() const { return progressDialog; }
    const std::shared_ptr<VAUIPropertyDialog>& GetPropertyDialog() const { return propertyDialog; }
    const std::shared_ptr<VAUIInputDialog>& GetInputDialog() const { return inputDialog; }
    const std::shared_ptr<VAUIImageView>& GetImageView() const { return imageView; }
    const std::shared_ptr<VAUIWebView>& GetWebView() const { return webView; }

private:
    void OpenDataSets(const std::vector<VFileName>& files);
    void LoadAprinfoFromActiveFile();
    void LoadAprinfoFromDatabase();
    // Asks the select-item interface; the index of the chosen item, or -1 when the user refused.
    std::int64_t AskForRide(const std::vector<std::wstring>& items, const std::wstring& caption);
    VAUISelectItemDialog& SelectItemDialog() const;
    void BuildArea(const VAreaDescription& entry);
    // The providers of the entry, each with its element, legend and track value line and export commands, in
    // the entry's colours one after another.
    void AddGraph(const std::shared_ptr<VAxes>& target, const std::shared_ptr<VLegendElement>& legend,
                  const std::shared_ptr<VTrackValueElement>& trackValue, VStaticGraphDescription& graph);

    // The multi-part outputs need a page length.
    void RequireAxes() const;
    bool TransactionEdited() const;

    VWayDescriptor way;
    std::shared_ptr<VArea> topStrip;
    std::shared_ptr<VArea> bottomStrip;
    std::shared_ptr<std::uint64_t> pageNumber = std::make_shared<std::uint64_t>(0);
    std::map<std::wstring, std::wstring> substitutions;
    std::map<std::wstring, std::shared_ptr<VArea>> areas;
    std::vector<std::shared_ptr<VAreaSizer>> areaSizers;
    std::vector<std::shared_ptr<VAxes>> axes;
    // Weak, so that an axes' own menu does not keep it alive.
    std::map<std::weak_ptr<VAxes>, std::vector<std::shared_ptr<VAction>>, std::owner_less<std::weak_ptr<VAxes>>>
        axesActions;
    std::wstring descriptionFile;
    VGraphDescription description;
    std::vector<std::shared_ptr<VDataSet>> dataSets;
    std::shared_ptr<VDataSet> activeDataSet;
    std::shared_ptr<VDataSet> referenceDataSet;
    boost::shared_ptr<VIBDatabase> database;
    // Shared with the providers that read the database; the drawing ends it.
    std::shared_ptr<VIBTransaction> transaction = std::make_shared<VIBTransaction>();
    // The drawing's one scope of its transaction, over the commits of ApplyChanges.
    std::optional<VIBTransactionGuard> transactionScope;
    bool transactionChanged = false;
    std::shared_ptr<VAprinfo> aprinfo;
    std::shared_ptr<VSelectionInfo> selection;
    // The kilometres and pickets of the passport data, for the grids and coordinate texts of every axes.
    std::shared_ptr<VCoordinatesData> coordinates;
    // The data texts of the constant lines of the axes being built.
    std::set<std::wstring> singleDataTexts;
    std::shared_ptr<VAUISaveFileDialog> saveFileDialog;
    std::shared_ptr<VAUISelectDirDialog> selectDirDialog;
    std::shared_ptr<VAUISelectItemDialog> selectItemDialog;
    std::shared_ptr<VAUIProgressDialog> progressDialog;
    std::shared_ptr<VAUIPropertyDialog> propertyDialog;
    std::shared_ptr<VAUIInputDialog> inputDialog;
    std::shared_ptr<VAUIImageView> imageView;
    std::shared_ptr<VAUIWebView> webView;
};

// The description's group, or "Прочие" when it has none.
std::wstring GetGroupName(const VParameterDrawing& drawing);

// "KEYWORD(a, b)": the keyword before the first "(", the argument text up to the last ")" (to the end without
// one), split at every "," with each argument trimmed; no arguments for an empty argument text. A ")" without
// "(" or before it: std::runtime_error "Ошибка разбора строки: ...".
VFunctionText ParseFunctionText(const std::wstring& text);
