#pragma once

// Sets a matrix-printer report object up from the settings file before a
// print: page length, preview, accents, spooler, port test and printer model.
// "Zoom" and "Linhas" must hold integers: otherwise the conversion error
// ("'...' is not a valid integer value") is raised and the later settings
// are not applied, so the print that asked for them does not take place.

class TKolvane;

void ConfiguraImpressora(TKolvane *kolvane);
