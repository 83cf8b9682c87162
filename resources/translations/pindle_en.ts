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
        <location filename="../../main/PindleMain.cpp" line="186"/>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="65"/>
        <source>保存配方…</source>
        <translation>Save Recipe…</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="66"/>
        <source>应用配方…</source>
        <translation>Apply Recipe…</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="68"/>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="69"/>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="70"/>
        <location filename="../../main/PindleMain.cpp" line="181"/>
        <source>撤消</source>
        <translation>Undo</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="71"/>
        <location filename="../../main/PindleMain.cpp" line="182"/>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="72"/>
        <location filename="../../main/PindleMain.cpp" line="183"/>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="74"/>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="75"/>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="76"/>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="77"/>
        <location filename="../../main/PindleMain.cpp" line="187"/>
        <source>联机</source>
        <translation>Online</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="120"/>
        <source>视图</source>
        <translation>View</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="123"/>
        <location filename="../../main/PindleMain.cpp" line="147"/>
        <source>适合窗口</source>
        <translation>Fit in Window</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="124"/>
        <source>实际大小</source>
        <translation>Actual Size</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="125"/>
        <source>放大视图</source>
        <translation>Zoom View In</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="126"/>
        <source>缩小视图</source>
        <translation>Zoom View Out</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="179"/>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="180"/>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="184"/>
        <source>缩小</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="185"/>
        <source>放大</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_recipe.cpp" line="20"/>
        <source>配方 (*.json)</source>
        <translation>Recipe (*.json)</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_recipe.cpp" line="20"/>
        <source>配方，相对于图像大小 (*.json)</source>
        <translation>Recipe relative to the picture size (*.json)</translation>
    </message>
</context>
<context>
    <name>pindle::TTools</name>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="96"/>
        <source>工具</source>
        <translation>Tools</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="103"/>
        <source>变形</source>
        <translation>Warp</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="103"/>
        <source>扭曲</source>
        <translation>Twist</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="103"/>
        <source>素描</source>
        <translation>Sketch</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="104"/>
        <source>标识</source>
        <translation>Mark</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="104"/>
        <source>脸部</source>
        <translation>Faces</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="128"/>
        <source>球状变形</source>
        <translation>Spherical</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="129"/>
        <source>垂直变形</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="130"/>
        <source>水平变形</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="142"/>
        <source>缩放</source>
        <translation>Size</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="145"/>
        <location filename="../../tools/Tools_s.cpp" line="162"/>
        <source>指针</source>
        <translation>Depth</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="159"/>
        <source>扩散</source>
        <translation>Size</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="168"/>
        <source>波浪效果</source>
        <translation>Wave</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="174"/>
        <source>调整效果:</source>
        <translation>Threshold:</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="184"/>
        <source>直线</source>
        <translation>Line</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="185"/>
        <source>画笔</source>
        <translation>Pen</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="186"/>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="193"/>
        <source>选择颜色</source>
        <translation>Choose Colour</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="57"/>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="60"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="91"/>
        <source>没有找到脸</source>
        <translation>No face found</translation>
    </message>
    <message numerus="yes">
        <location filename="../../tools/Tools_s_faces.cpp" line="91"/>
        <source>找到 %n 张脸</source>
        <translation>
            <numerusform>Found %n face</numerusform>
            <numerusform>Found %n faces</numerusform>
        </translation>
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
        <location filename="../../platform/QtPlatform.cpp" line="68"/>
        <source>颜色...</source>
        <translation>Colour...</translation>
    </message>
</context>
<context>
    <name>pindle::TTools</name>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="17"/>
        <source>眼睛</source>
        <translation>Eyes</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="17"/>
        <source>鼻子</source>
        <translation>Nose</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="18"/>
        <source>嘴巴</source>
        <translation>Mouth</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="18"/>
        <source>下巴</source>
        <translation>Chin</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="19"/>
        <source>脸宽</source>
        <translation>Width</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="19"/>
        <source>额头</source>
        <translation>Forehead</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="22"/>
        <source>大眼睛</source>
        <translation>Big eyes</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="22"/>
        <source>大鼻子</source>
        <translation>Big nose</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="23"/>
        <source>小脸</source>
        <translation>Small face</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="23"/>
        <source>漫画</source>
        <translation>Caricature</translation>
    </message>
</context>
</TS>
