<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>OpenMessages</name>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="53"/>
        <source>The file does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="54"/>
        <source>The file is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="55"/>
        <source>This is a folder, not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="56"/>
        <source>This is not a regular file (a device, pipe or socket)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="57"/>
        <source>This file type cannot be opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="58"/>
        <source>Not enough memory for this picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="59"/>
        <source>The picture decoder (pindle-decoder) is not installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="60"/>
        <source>A WebP file holds at most 16383 x 16383 pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="61"/>
        <source>no valid header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="62"/>
        <source>the sizes disagree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="63"/>
        <source>the picture cannot be decoded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="64"/>
        <source>the first frame cannot be decoded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="65"/>
        <source>the animation cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="66"/>
        <source>no picture size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="67"/>
        <source>The file is truncated</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="68"/>
        <source>no picture in it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="69"/>
        <source>no colour table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="70"/>
        <source>an empty frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="80"/>
        <source>This file type cannot be opened (only %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="83"/>
        <source> and </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="85"/>
        <source>This is not a %1 file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="88"/>
        <source>Damaged %1 file: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PictureFormats</name>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="43"/>
        <source>All pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="44"/>
        <source>Icon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="45"/>
        <source>Windows metafile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="46"/>
        <source>Enhanced metafile</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pindle::MirrorPanel</name>
    <message>
        <location filename="../../main/MirrorPanel.cpp" line="24"/>
        <source>镜像</source>
        <translation>Mirrored</translation>
    </message>
    <message>
        <location filename="../../main/MirrorPanel.cpp" line="30"/>
        <source>脸部滑块</source>
        <translation>Face sliders</translation>
    </message>
    <message>
        <location filename="../../main/MirrorPanel.cpp" line="31"/>
        <source>大眼睛</source>
        <translation>Big eyes</translation>
    </message>
    <message>
        <location filename="../../main/MirrorPanel.cpp" line="31"/>
        <source>大鼻子</source>
        <translation>Big nose</translation>
    </message>
    <message>
        <location filename="../../main/MirrorPanel.cpp" line="31"/>
        <source>小脸</source>
        <translation>Small face</translation>
    </message>
    <message>
        <location filename="../../main/MirrorPanel.cpp" line="31"/>
        <source>漫画</source>
        <translation>Caricature</translation>
    </message>
    <message>
        <location filename="../../main/MirrorPanel.cpp" line="37"/>
        <source>球面膨胀</source>
        <translation>Bulge</translation>
    </message>
    <message>
        <location filename="../../main/MirrorPanel.cpp" line="38"/>
        <source>球面收缩</source>
        <translation>Pinch</translation>
    </message>
    <message>
        <location filename="../../main/MirrorPanel.cpp" line="39"/>
        <source>右旋</source>
        <translation>Twirl right</translation>
    </message>
    <message>
        <location filename="../../main/MirrorPanel.cpp" line="40"/>
        <source>左旋</source>
        <translation>Twirl left</translation>
    </message>
    <message>
        <location filename="../../main/MirrorPanel.cpp" line="41"/>
        <source>快照</source>
        <translation>Snapshot</translation>
    </message>
    <message>
        <location filename="../../main/MirrorPanel.cpp" line="43"/>
        <source>当前画面成为编辑的图像（空格键）</source>
        <translation>The frame shown becomes the picture you edit (Space)</translation>
    </message>
    <message>
        <location filename="../../main/MirrorPanel.cpp" line="44"/>
        <source>录制</source>
        <translation>Record</translation>
    </message>
    <message>
        <location filename="../../main/MirrorPanel.cpp" line="47"/>
        <source>关闭镜子</source>
        <translation>Close mirror</translation>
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
    <name>pindle::TForm1</name>
    <message>
        <location filename="../../main/PindleMain.cpp" line="79"/>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="80"/>
        <source>打开图像</source>
        <translation>Open Picture</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="81"/>
        <source>保存图像</source>
        <translation>Save Picture</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="82"/>
        <source>另存为…</source>
        <translation>Save As…</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="83"/>
        <location filename="../../main/PindleMain.cpp" line="223"/>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="85"/>
        <source>保存配方…</source>
        <translation>Save Recipe…</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="86"/>
        <source>应用配方…</source>
        <translation>Apply Recipe…</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="88"/>
        <source>最近打开的文件</source>
        <translation>Recent Files</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="92"/>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="93"/>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="94"/>
        <location filename="../../main/PindleMain.cpp" line="218"/>
        <source>撤消</source>
        <translation>Undo</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="95"/>
        <location filename="../../main/PindleMain.cpp" line="219"/>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="96"/>
        <location filename="../../main/PindleMain.cpp" line="220"/>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="98"/>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="99"/>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="100"/>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="101"/>
        <location filename="../../main/PindleMain.cpp" line="224"/>
        <source>联机</source>
        <translation>Online</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="148"/>
        <source>视图</source>
        <translation>View</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="151"/>
        <location filename="../../main/PindleMain.cpp" line="185"/>
        <source>适合窗口</source>
        <translation>Fit in Window</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="152"/>
        <source>实际大小</source>
        <translation>Actual Size</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="153"/>
        <source>放大视图</source>
        <translation>Zoom View In</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="154"/>
        <source>缩小视图</source>
        <translation>Zoom View Out</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="173"/>
        <source>文字：单击图像放置文字框并输入，右键选择字体，双击或按 Enter 盖印，Esc 放弃</source>
        <translation>Text: click the picture to place the box and type; right-click for the font; double-click or Enter to stamp; Esc to drop</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="216"/>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="217"/>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="221"/>
        <source>缩小</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="222"/>
        <source>放大</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_recipe.cpp" line="21"/>
        <source>配方 (*.json)</source>
        <translation>Recipe (*.json)</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_recipe.cpp" line="21"/>
        <source>配方，相对于图像大小 (*.json)</source>
        <translation>Recipe relative to the picture size (*.json)</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_recipe.cpp" line="30"/>
        <source>The recipe cannot hold every edit of this picture (%1). Save the rest?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_edit.cpp" line="88"/>
        <source>The clipboard holds no picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_edit.cpp" line="94"/>
        <location filename="../../main/PindleMain_edit.cpp" line="102"/>
        <source>Clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_edit.cpp" line="103"/>
        <source>This file type cannot be opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="166"/>
        <source>Opening %1… (Esc cancels)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="318"/>
        <source>%1 already exists. Replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_history.cpp" line="42"/>
        <source>The picture has changes that are not saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_mirror.cpp" line="23"/>
        <source>镜子</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_mirror.cpp" line="29"/>
        <source>（没有摄像头）</source>
        <translation>(no camera)</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_mirror.cpp" line="34"/>
        <source>视频文件…</source>
        <translation>Video file…</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_mirror.cpp" line="36"/>
        <source>视频 (*.mp4 *.webm *.mov *.mkv *.avi)</source>
        <translation>Videos (*.mp4 *.webm *.mov *.mkv *.avi)</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_mirror.cpp" line="37"/>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_mirror.cpp" line="44"/>
        <source>关闭镜子</source>
        <translation>Close mirror</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_mirror.cpp" line="49"/>
        <source>快照</source>
        <translation>Snapshot</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_mirror.cpp" line="65"/>
        <source>镜子：每秒 %1 帧</source>
        <translation>Mirror: %1 frames a second</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_mirror.cpp" line="80"/>
        <source>没有找到摄像头：Qt Multimedia 在这台电脑上没有列出视频输入设备（如 /dev/video*）。</source>
        <translation>No camera found: Qt Multimedia lists no video input on this computer (looked for cameras such as /dev/video*).</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_mirror.cpp" line="89"/>
        <source>没有这个视频文件：%1</source>
        <translation>No video file %1.</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_mirror.cpp" line="161"/>
        <source>快照成为编辑的图像（撤消可取回原来的图像）</source>
        <translation>The snapshot is the picture you edit (Undo brings back the one before)</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_mirror.cpp" line="169"/>
        <source>停止录制</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_mirror.cpp" line="181"/>
        <source>录制</source>
        <translation>Record</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_mirror.cpp" line="184"/>
        <source>动画 WebP (*.webp)</source>
        <translation>Animated WebP (*.webp)</translation>
    </message>
    <message numerus="yes">
        <location filename="../../main/PindleMain_mirror.cpp" line="191"/>
        <source>已保存 %n 帧的片段</source>
        <translation type="unfinished">
            <numerusform>Clip of %n frame saved</numerusform>
            <numerusform>Clip of %n frames saved</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>pindle::TTools</name>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="90"/>
        <source>工具</source>
        <translation>Tools</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="97"/>
        <source>变形</source>
        <translation>Warp</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="97"/>
        <source>扭曲</source>
        <translation>Twist</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="97"/>
        <source>素描</source>
        <translation>Sketch</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="98"/>
        <source>标识</source>
        <translation>Mark</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="98"/>
        <source>脸部</source>
        <translation>Faces</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="130"/>
        <source>球状变形</source>
        <translation>Spherical</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="131"/>
        <source>垂直变形</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="132"/>
        <source>水平变形</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="147"/>
        <source>缩放</source>
        <translation>Size</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="150"/>
        <location filename="../../tools/Tools_s.cpp" line="170"/>
        <source>指针</source>
        <translation>Depth</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="167"/>
        <source>扩散</source>
        <translation>Size</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="176"/>
        <source>波浪效果</source>
        <translation>Wave</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="182"/>
        <source>调整效果:</source>
        <translation>Threshold:</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="192"/>
        <source>直线</source>
        <translation>Line</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="193"/>
        <source>画笔</source>
        <translation>Pen</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="194"/>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="201"/>
        <source>选择颜色</source>
        <translation>Choose Colour</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="58"/>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="61"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="96"/>
        <source>没有找到脸</source>
        <translation>No face found</translation>
    </message>
    <message numerus="yes">
        <location filename="../../tools/Tools_s_faces.cpp" line="96"/>
        <source>找到 %n 张脸</source>
        <translation>
            <numerusform>Found %n face</numerusform>
            <numerusform>Found %n faces</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="18"/>
        <source>眼睛</source>
        <translation>Eyes</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="18"/>
        <source>鼻子</source>
        <translation>Nose</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="19"/>
        <source>嘴巴</source>
        <translation>Mouth</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="19"/>
        <source>下巴</source>
        <translation>Chin</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="20"/>
        <source>脸宽</source>
        <translation>Width</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="20"/>
        <source>额头</source>
        <translation>Forehead</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="23"/>
        <source>大眼睛</source>
        <translation>Big eyes</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="23"/>
        <source>大鼻子</source>
        <translation>Big nose</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="24"/>
        <source>小脸</source>
        <translation>Small face</translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="24"/>
        <source>漫画</source>
        <translation>Caricature</translation>
    </message>
</context>
<context>
    <name>pindle::TWork_area</name>
    <message>
        <location filename="../../workarea/Work_area_s.cpp" line="30"/>
        <source>工作区域</source>
        <translation>Work Area</translation>
    </message>
    <message>
        <location filename="../../workarea/Work_area_s.cpp" line="54"/>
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
    <name>pindle::mirror::Mirror</name>
    <message>
        <location filename="../../mirror/Mirror.cpp" line="43"/>
        <location filename="../../mirror/Mirror.cpp" line="53"/>
        <source>No camera found: Qt Multimedia lists no video input on this computer (looked for cameras such as /dev/video*).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../mirror/Mirror.cpp" line="69"/>
        <source>The camera %1 went away; the last frame stays.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../mirror/Mirror.cpp" line="74"/>
        <source>The camera %1 stopped: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../mirror/Mirror.cpp" line="82"/>
        <source>No video file %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../mirror/Mirror.cpp" line="94"/>
        <source>The video %1 cannot be played: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../mirror/Mirror.cpp" line="219"/>
        <source>Recording stopped: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
