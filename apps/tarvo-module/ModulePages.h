#pragma once
// Tells the main window which page each menu item opens.
void RegisterModulePages();
