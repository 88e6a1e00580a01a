#include "grlib/sheets/SheetStageFactory.h"

#include "baselib/strlib/Strings.h"
#include "grlib/sheets/VKESPGraphProcessor.h"

VSheetStageFactory MakeSheetStageFactory()
{
    return [](const VSheetStageSetup& setup) -> std::unique_ptr<VSheetStage>
    {
        // The ride header's date and time as the evaluation formats it, "DD.MM.YYYY hh:mm:ss".
        const VDateTime rideDateTime = VDateTime::Parse(WStringToUtf8(setup.rideDateTime));
        auto stage = std::make_unique<VKESPGraphProcessor>(
            setup.outputFolder, setup.imageFolder, setup.baseName, rideDateTime, setup.title, setup.dateText,
            setup.rideTypeShort, setup.carNumber, setup.carMaker, setup.carModel);
        // The evaluation changes no kilometre it has handed on, so each is drawn while the next is evaluated.
        stage->SetDrawingBehind(true);
        stage->SetExtraPageImages(!setup.geometryImagesOnly);
        return stage;
    };
}
