#pragma once

#include <QJsonObject>
#include <filesystem>
#include <string>
#include <vector>

// What ezdxf finds in a drawing: its audit errors, entities by type and layer, texts by layer.
QJsonObject readBack(const std::filesystem::path& dxf);

// The texts ezdxf found on `layer`, in drawing order.
std::vector<std::string> textsOn(const QJsonObject& drawing, const char* layer);
