<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>OpenMessages</name>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="53"/>
        <source>The file does not exist</source>
        <translation>文件不存在</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="54"/>
        <source>The file is empty</source>
        <translation>文件是空的</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="55"/>
        <source>This is a folder, not a file</source>
        <translation>这是文件夹，不是文件</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="56"/>
        <source>This is not a regular file (a device, pipe or socket)</source>
        <translation>这不是普通文件（是设备、管道或套接字）</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="57"/>
        <source>This file type cannot be opened</source>
        <translation>无法打开此类文件</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="58"/>
        <source>Not enough memory for this picture</source>
        <translation>内存不足，无法容纳此图像</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="59"/>
        <source>The picture decoder (pindle-decoder) is not installed</source>
        <translation>未安装图像解码器（pindle-decoder）</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="60"/>
        <source>A WebP file holds at most 16383 x 16383 pixels</source>
        <translation>WebP 文件最多容纳 16383 x 16383 像素</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="61"/>
        <source>no valid header</source>
        <translation>没有有效的文件头</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="62"/>
        <source>the sizes disagree</source>
        <translation>尺寸不一致</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="63"/>
        <source>the picture cannot be decoded</source>
        <translation>无法解码图像</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="64"/>
        <source>the first frame cannot be decoded</source>
        <translation>无法解码第一帧</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="65"/>
        <source>the animation cannot be read</source>
        <translation>无法读取动画</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="66"/>
        <source>no picture size</source>
        <translation>没有图像尺寸</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="67"/>
        <source>The file is truncated</source>
        <translation>文件不完整</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="68"/>
        <source>no picture in it</source>
        <translation>其中没有图像</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="69"/>
        <source>no colour table</source>
        <translation>没有颜色表</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="70"/>
        <source>an empty frame</source>
        <translation>空的帧</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="78"/>
        <source>This file type cannot be opened (only %1)</source>
        <translation>无法打开此类文件（只能打开 %1）</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="81"/>
        <source> and </source>
        <translation> 和 </translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="83"/>
        <source>This is not a %1 file</source>
        <translation>这不是 %1 文件</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="85"/>
        <source>Damaged %1 file: %2</source>
        <translation>%1 文件已损坏：%2</translation>
    </message>
</context>
<context>
    <name>PictureFormats</name>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="43"/>
        <source>All pictures</source>
        <translation>所有图像</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="44"/>
        <source>Icon</source>
        <translation>图标</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="45"/>
        <source>Windows metafile</source>
        <translation>Windows 图元文件</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="46"/>
        <source>Enhanced metafile</source>
        <translation>增强型图元文件</translation>
    </message>
</context>
<context>
    <name>pindle::QtPlatform</name>
    <message>
        <location filename="../../platform/QtPlatform.cpp" line="68"/>
        <source>颜色...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>pindle::TForm1</name>
    <message>
        <location filename="../../main/PindleMain.cpp" line="76"/>
        <source>文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="77"/>
        <source>打开图像</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="78"/>
        <source>保存图像</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="79"/>
        <source>另存为…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="80"/>
        <location filename="../../main/PindleMain.cpp" line="219"/>
        <source>打印</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="82"/>
        <source>保存配方…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="83"/>
        <source>应用配方…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="85"/>
        <source>最近打开的文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="89"/>
        <source>退出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="90"/>
        <source>编辑</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="91"/>
        <location filename="../../main/PindleMain.cpp" line="214"/>
        <source>撤消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="92"/>
        <location filename="../../main/PindleMain.cpp" line="215"/>
        <source>重做</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="93"/>
        <location filename="../../main/PindleMain.cpp" line="216"/>
        <source>还原</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="95"/>
        <source>复制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="96"/>
        <source>粘贴</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="97"/>
        <source>帮助</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="98"/>
        <location filename="../../main/PindleMain.cpp" line="220"/>
        <source>联机</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="145"/>
        <source>视图</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="148"/>
        <location filename="../../main/PindleMain.cpp" line="181"/>
        <source>适合窗口</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="149"/>
        <source>实际大小</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="150"/>
        <source>放大视图</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="151"/>
        <source>缩小视图</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="169"/>
        <source>文字：单击图像放置文字框并输入，右键选择字体，双击或按 Enter 盖印，Esc 放弃</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="212"/>
        <source>打开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="213"/>
        <source>保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="217"/>
        <source>缩小</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain.cpp" line="218"/>
        <source>放大</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_edit.cpp" line="88"/>
        <source>The clipboard holds no picture.</source>
        <translation>剪贴板中没有图像。</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_edit.cpp" line="94"/>
        <location filename="../../main/PindleMain_edit.cpp" line="102"/>
        <source>Clipboard</source>
        <translation>剪贴板</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_edit.cpp" line="103"/>
        <source>This file type cannot be opened</source>
        <translation>无法打开此类文件</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="163"/>
        <source>Opening %1… (Esc cancels)</source>
        <translation>正在打开 %1…（按 Esc 取消）</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_file.cpp" line="313"/>
        <source>%1 already exists. Replace it?</source>
        <translation>%1 已存在。要替换它吗？</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_history.cpp" line="42"/>
        <source>The picture has changes that are not saved.</source>
        <translation>图像有尚未保存的更改。</translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_recipe.cpp" line="21"/>
        <source>配方 (*.json)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_recipe.cpp" line="21"/>
        <source>配方，相对于图像大小 (*.json)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../main/PindleMain_recipe.cpp" line="30"/>
        <source>The recipe cannot hold every edit of this picture (%1). Save the rest?</source>
        <translation>配方无法记录此图像的全部编辑（%1）。保存其余部分吗？</translation>
    </message>
</context>
<context>
    <name>pindle::TTools</name>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="100"/>
        <source>工具</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="107"/>
        <source>变形</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="107"/>
        <source>扭曲</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="107"/>
        <source>素描</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="108"/>
        <source>标识</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="108"/>
        <source>脸部</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="140"/>
        <source>球状变形</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="141"/>
        <source>垂直变形</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="142"/>
        <source>水平变形</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="154"/>
        <source>缩放</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="157"/>
        <location filename="../../tools/Tools_s.cpp" line="174"/>
        <source>指针</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="171"/>
        <source>扩散</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="180"/>
        <source>波浪效果</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="186"/>
        <source>调整效果:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="196"/>
        <source>直线</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="197"/>
        <source>画笔</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="198"/>
        <source>文本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s.cpp" line="205"/>
        <source>选择颜色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="18"/>
        <source>眼睛</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="18"/>
        <source>鼻子</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="19"/>
        <source>嘴巴</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="19"/>
        <source>下巴</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="20"/>
        <source>脸宽</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="20"/>
        <source>额头</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="23"/>
        <source>大眼睛</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="23"/>
        <source>大鼻子</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="24"/>
        <source>小脸</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="24"/>
        <source>漫画</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="58"/>
        <source>应用</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="61"/>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../tools/Tools_s_faces.cpp" line="96"/>
        <source>没有找到脸</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location filename="../../tools/Tools_s_faces.cpp" line="96"/>
        <source>找到 %n 张脸</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>pindle::TWork_area</name>
    <message>
        <location filename="../../workarea/Work_area_s.cpp" line="30"/>
        <source>工作区域</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../workarea/Work_area_s.cpp" line="54"/>
        <source>单击控制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../workarea/Work_area_s_marking.cpp" line="59"/>
        <source>右键编辑字体,双击确定</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
