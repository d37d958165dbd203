// Dragging the result list's selection out of the plug-in as files, and files dropped onto
// the list, which the browser imports.

#include "browser/ResultsList.h"

#include "browser/ContentBrowser.h"
#include "content/ContentSource.h"
#include "lookandfeel/ScaledGUI.h"
#include "plugin/BasePlugin.h"

juce::Image ResultsList::createDragImage()
{
    auto sorted = selection;
    // The picture names the items in list order; sorting a copy leaves the selection's own order
    // alone.
    sortItems (sorted);

    const int n = (int)sorted.size();
    const int k = juce::jmin (n, 5);
    const float g = ScaledGUI::getScaleFactorFor (this);
    const auto font = regularFontOf (*this).withHeight (14.0f * g);

    const float firstHeight = rows.isEmpty() ? (float)rowHeight : (float)rows[0]->getHeight();
    const float firstWidth = rows.isEmpty() ? (float)columnWidth : (float)rows[0]->getWidth();
    const int rh = juce::roundToInt (firstHeight * g);
    int width = juce::roundToInt (firstWidth * g);

    for (int i = 0; i < k; ++i)
        width = juce::jmax (width, font.getStringWidth (sorted[(size_t)i].name) + 10);

    // Eight selected items give k = 5 and six lines, the last reading "+ 3 more"; five or fewer
    // get no extra line.
    const int lines = n > 5 ? k + 1 : k;
    juce::Image image (juce::Image::ARGB, juce::jmax (width, 1), juce::jmax (lines * rh, 1), true);
    juce::Graphics gr (image);
    gr.setColour (juce::Colour (highlightOrange).withAlpha (0.75f));
    gr.fillAll();
    gr.setColour (juce::Colours::black);
    gr.setFont (font);

    for (int i = 0; i < k; ++i)
        gr.drawText (sorted[(size_t)i].name, 5, i * rh, width - 10, rh, juce::Justification::centredLeft,
                     true);

    if (n > 5)
        gr.drawText ("+ " + juce::String (n - 5) + " more", 5, k * rh, width - 10, rh,
                     juce::Justification::centredLeft, true);

    // Centres the picture on the pointer with its bottom edge at the pointer: 200 by 120 gives
    // {-100, -120}.
    dragImageOffset = {-image.getWidth() / 2, -image.getHeight()};
    return image;
}

bool ResultsList::startDrag()
{
    // On false the row leaves its drag flag unset, so the release still counts as a click.
    if (selection.empty() || !browser.allowItemDrag)
        return false;

    const auto image = createDragImage();
    // The image is already drawn at the GUI scale, hence the factor of 1.0 here.
    startDragging (123, this, juce::ScaledImage (image, 1.0), true, &dragImageOffset);
    return true;
}

bool ResultsList::shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&,
                                                        juce::StringArray& files, bool& canMoveFiles)
{
    canMoveFiles = false;

    if (!browser.allowItemDrag || !browser.allowExternalFileDrag || selection.empty())
        return false;

    const auto folder = browser.getPlugin().getTempFolder();

    if (folder == juce::File())
        return false;

    // An item that its source no longer has, or whose export leaves no file, is skipped; the
    // others are still dropped.
    for (const auto& item : selection)
        if (auto* live = findLiveItem (item))
        {
            const auto file = live->exportTo (folder);

            if (file.existsAsFile())
                files.add (file.getFullPathName());
        }

    return !files.isEmpty();
}

bool ResultsList::isInterestedInFileDrag (const juce::StringArray& files)
{
    return browser.isInterestedInFileDrag (files);
}

void ResultsList::filesDropped (const juce::StringArray& files, int x, int y)
{
    browser.filesDropped (files, x, y);
}
