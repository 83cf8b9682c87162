<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>pindle::TForm1</name>
    <message>
        <location filename="../../main/PindleMain.cpp" line="60"/>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="61"/>
        <source>打开图像</source>
        <translation>Open Picture</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="62"/>
        <source>保存图像</source>
        <translation>Save Picture</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="63"/>
        <location filename="../../main/PindleMain.cpp" line="180"/>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="64"/>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="65"/>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="66"/>
        <location filename="../../main/PindleMain.cpp" line="175"/>
        <source>撤消</source>
        <translation>Undo</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="67"/>
        <location filename="../../main/PindleMain.cpp" line="176"/>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="68"/>
        <location filename="../../main/PindleMain.cpp" line="177"/>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="70"/>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="71"/>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="72"/>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="73"/>
        <location filename="../../main/PindleMain.cpp" line="181"/>
        <source>联机</source>
        <translation>Online</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="114"/>
        <source>视图</source>
        <translation>View</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="117"/>
        <location filename="../../main/PindleMain.cpp" line="141"/>
        <source>适合窗口</source>
        <translation>Fit in Window</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="118"/>
        <source>实际大小</source>
        <translation>Actual Size</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="119"/>
        <source>放大视图</source>
        <translation>Zoom View In</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="120"/>
        <source>缩小视图</source>
        <translation>Zoom View Out</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="173"/>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="174"/>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="178"/>
        <source>缩小</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="179"/>
        <source>放大</source>
        <translation>Zoom In</translation>
    </message>
</context>
<context>
    <name>pindle::TTools</name>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="85"/>
        <source>工具</source>
        <translation>Tools</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="92"/>
        <source>变形</source>
        <translation>Warp</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="92"/>
        <source>扭曲</source>
        <translation>Twist</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="92"/>
        <source>素描</source>
        <translation>Sketch</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="93"/>
        <source>标识</source>
        <translation>Mark</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="116"/>
        <source>球状变形</source>
        <translation>Spherical</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="117"/>
        <source>垂直变形</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="118"/>
        <source>水平变形</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="130"/>
        <source>缩放</source>
        <translation>Size</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="133"/>
        <location filename="../../tools/Tools_s.cpp" line="148"/>
        <source>指针</source>
        <translation>Depth</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="145"/>
        <source>扩散</source>
        <translation>Size</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="152"/>
        <source>波浪效果</source>
        <translation>Wave</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="158"/>
        <source>调整效果:</source>
        <translation>Threshold:</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="168"/>
        <source>直线</source>
        <translation>Line</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="169"/>
        <source>画笔</source>
        <translation>Pen</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="170"/>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="177"/>
        <source>选择颜色</source>
        <translation>Choose Colour</translation>
    </message>
</context>
<context>
    <name>pindle::TWork_area</name>
    <message>
        <location filename="../../workarea/Work_area_s.cpp" line="32"/>
        <source>工作区域</source>
        <translation>Work Area</translation>
    </message>
    <message>
        <location filename="../../workarea/Work_area_s.cpp" line="47"/>
        <source>单击控制</source>
        <translation>Click to apply</translation>
    </message>
    <message>
        <location filename="../../workarea/Work_area_s_marking.cpp" line="59"/>
        <source>右键编辑字体,双击确定</source>
        <translation>Right-click: font; double-click: stamp</translation>
    </message>
</context>
<context>
    <name>pindle::QtPlatform</name>
    <message>
        <location filename="../../platform/QtPlatform.cpp" line="67"/>
        <source>颜色...</source>
        <translation>Colour...</translation>
    </message>
</context>
</TS>
