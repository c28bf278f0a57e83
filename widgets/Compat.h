#pragma once
// The platform names the forms use for the controls of this layer, so a search for a
// form's class name finds the class that stands in for it.

#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/HintWindow.h"
#include "widgets/core/ImageLists.h"
#include "widgets/core/ScrollBox.h"
#include "widgets/core/Splitter.h"
#include "widgets/core/StatusBar.h"
#include "widgets/grid/Grid.h"
#include "widgets/grid/GridNavigator.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/pages/PageControl.h"

namespace harlock {

using TdxBarManager = TBarManager;
using TdxBar = TBar;
using TdxBarDockControl = TBarDockControl;
using TdxBarItem = TBarItem;
using TdxBarItemLink = TBarItemLink;
using TdxBarItemLinks = TBarItemLinks;
using TdxBarButton = TBarButton;
using TdxBarLargeButton = TBarButton;
using TdxBarSubItem = TBarSubItem;
using TdxBarEdit = TBarEdit;
using TdxBarSpinEdit = TBarSpinEdit;
using TdxBarCombo = TBarCombo;
using TdxBarImageCombo = TBarCombo;
using TdxBarControlContainerItem = TBarControlContainerItem;
using TdxBarStatic = TBarStatic;
using TdxBarPopupMenu = TBarPopupMenu;
using TdxNavBar = TNavBar;
using TdxNavBarGroup = TNavBarGroup;
using TdxNavBarItem = TNavBarItem;
using TcxPageControl = TPageControl;
using TcxTabSheet = TTabSheet;
using TcxTabControl = TTabControl;
using TcxSplitter = TSplitter;
using TdxStatusBar = TStatusBar;
using TcxImageList = TImageList;
using TcxGrid = TGridControl;
using TcxGridLevel = TGridLevel;
using TcxGridDBTableView = TGridTableView;
using TcxGridDBCardView = TGridCardView;
using TcxGridDBColumn = TGridColumn;
using TcxGridFilterCriteria = TGridFilterCriteria;
using TcxDBNavigator = TGridNavigator;

} // namespace harlock
