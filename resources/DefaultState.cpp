#include "resources/DefaultState.h"

namespace
{
// The state a fresh instance starts from, in the same text form as the
// settings file.
const char defaultStateText[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "\r\n"
    "<PluginState application=\"Skorvath 2\">\r\n"
    "  <ProcessingQuality>\r\n"
    "    <Preset>\r\n"
    "      <Parameters>\r\n"
    "        <param name=\"Real-time Processing Quality\" value=\"Normal\"/>\r\n"
    "        <param name=\"Offline Processing Quality\" value=\"Normal\"/>\r\n"
    "      </Parameters>\r\n"
    "    </Preset>\r\n"
    "  </ProcessingQuality>\r\n"
    "  <ParametersState>\r\n"
    "    <Preset name=\"Breathing Transients\" tags=\"Distortion|Subtle|303 Lines|Bus / "
    "Master|Keyboards\">\r\n"
    "      <Parameters>\r\n"
    "        <param name=\"Dynamics\" value=\"0.716\"/>\r\n"
    "        <param name=\"Preamp\" value=\"0.156\"/>\r\n"
    "        <param name=\"Threshold\" value=\"0.328\"/>\r\n"
    "        <param name=\"Shape\" value=\"0.244\"/>\r\n"
    "        <param name=\"Filter 1 Type\" value=\"LP\"/>\r\n"
    "        <param name=\"Filter 1 Cutoff\" value=\"0.208\"/>\r\n"
    "        <param name=\"Filter 1 Reso/Bandwidth\" value=\"0\"/>\r\n"
    "        <param name=\"Filter 1 Volume\" value=\"0.8\"/>\r\n"
    "        <param name=\"Filter 2 Type\" value=\"HP\"/>\r\n"
    "        <param name=\"Filter 2 Cutoff\" value=\"0.068\"/>\r\n"
    "        <param name=\"Filter 2 Reso/Bandwidth\" value=\"0\"/>\r\n"
    "        <param name=\"Filter 2 Volume\" value=\"0.812\"/>\r\n"
    "        <param name=\"Filter 3 Type\" value=\"BR\"/>\r\n"
    "        <param name=\"Filter 3 Cutoff\" value=\"0.0879999\"/>\r\n"
    "        <param name=\"Filter 3 Reso/Bandwidth\" value=\"0.456\"/>\r\n"
    "        <param name=\"Filter 3 Volume\" value=\"0.792\"/>\r\n"
    "        <param name=\"Distortion Function\" value=\"TANH\"/>\r\n"
    "        <param name=\"Signal Routing\" value=\"SIDE / PRE / POST\"/>\r\n"
    "        <param name=\"Limiter\" value=\"Off\"/>\r\n"
    "        <param name=\"FX\" value=\"1\"/>\r\n"
    "        <param name=\"Output Volume\" value=\"0.416\"/>\r\n"
    "      </Parameters>\r\n"
    "    </Preset>\r\n"
    "  </ParametersState>\r\n"
    "  <NotPresetableParams>\r\n"
    "    <Preset>\r\n"
    "      <Parameters/>\r\n"
    "    </Preset>\r\n"
    "  </NotPresetableParams>\r\n"
    "  <MidiControlMap name=\"Skorvath 2\"/>\r\n"
    "  <Editor systemScale=\"1.0\">\r\n"
    "    <Skin theme=\".\" name=\"1180\"/>\r\n"
    "    <Preset>\r\n"
    "      <Parameters/>\r\n"
    "    </Preset>\r\n"
    "    <Browsers>\r\n"
    "      <ContentBrowser name=\"Presets\" leftPane=\"200\" rightPane=\"200\" sourcesExpanded=\"1\"\r\n"
    "                      filtersExpanded=\"1\" tagsExpanded=\"1\" authorExpanded=\"1\" "
    "descExpanded=\"1\">\r\n"
    "        <SourcesManager activeSources=\"Factory;User\">\r\n"
    "          <Sources>\r\n"
    "            <ContentSource name=\"Factory\">\r\n"
    "              <UserAttributes name=\"pinned\"/>\r\n"
    "            </ContentSource>\r\n"
    "            <ContentSource name=\"User\">\r\n"
    "              <UserAttributes name=\"pinned\"/>\r\n"
    "            </ContentSource>\r\n"
    "          </Sources>\r\n"
    "        </SourcesManager>\r\n"
    "        <FiltersEditor active=\"1\">\r\n"
    "          <Filter name=\"State\"/>\r\n"
    "        </FiltersEditor>\r\n"
    "      </ContentBrowser>\r\n"
    "    </Browsers>\r\n"
    "  </Editor>\r\n"
    "</PluginState>\r\n";
} // namespace

namespace DefaultState
{
const char* getData() noexcept
{
    return defaultStateText;
}

int getSize() noexcept
{
    return (int)sizeof (defaultStateText) - 1;
}
} // namespace DefaultState
